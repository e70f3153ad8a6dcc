#pragma once
// Looking at a message box while it is shown: the box is modal, so the look is taken from the
// event loop it runs.

#include "platform/forms/application.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <functional>

// Hands the box that the next MsgBox shows to inspect, then presses its OK button. Without a
// box the test fails and the program ends, so that nothing waits for a box that never came.
inline void InspectNextMessageBox(std::function<void(QMessageBox&)> inspect)
{
    QTimer::singleShot(0, [inspect = std::move(inspect)] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            ADD_FAILURE() << "no message box is shown";
            EndProgram();
            return;
        }
        inspect(*box);
        box->button(QMessageBox::Ok)->click();
    });
}
