#pragma once
// Controls that show a picture: the image (stretched or at natural size) and the picture box
// (at natural size from its top-left corner).

#include "platform/forms/control.h"
#include "platform/forms/picture.h"

#include <functional>

class Image : public Control {
public:
    explicit Image(Form& form);
    std::function<void()> Click;

    // Stretched: the picture fills the control whatever its proportions.
    void setStretch(bool on);
    void setPicture(const Picture& picture);
    const Picture& picture() const { return picture_; }

private:
    Picture picture_;
};

class PictureBox : public Control {
public:
    explicit PictureBox(Form& form);
    std::function<void()> Click;

    void setPicture(const Picture& picture);
    const Picture& picture() const { return picture_; }

private:
    Picture picture_;
};
