// Qt's own start, as the start figure's reference: an application, a window of the program's
// 24-image size with a line of Japanese text and a menu bar, shown, and the monotonic clock
// printed once its first paint has finished, as the program marks its first picture.

#include "platform/session_bus.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QTimer>

#include <cstdio>
#include <ctime>

namespace {

class MarkedLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QLabel::paintEvent(event);
        if (marked_)
            return;
        marked_ = true;
        QTimer::singleShot(0, [] {
            timespec now{};
            clock_gettime(CLOCK_MONOTONIC, &now);
            std::printf("muralo-first-paint %lld\n", now.tv_sec * 1000000000LL + now.tv_nsec);
            std::fflush(stdout);
        });
    }

private:
    bool marked_ = false;
};

}  // namespace

int main(int argc, char** argv)
{
    KeepSessionBusFromAutolaunching();
    QApplication application(argc, argv);
    QMainWindow window;
    window.menuBar()->addMenu("キー(&K)");
    window.setCentralWidget(new MarkedLabel("壁紙ファイルをイメージから選択"));
    window.resize(837, 530);
    window.show();
    return application.exec();
}
