#pragma once
// Controls that show a picture: the image (stretched or at natural size) and the picture box
// (at natural size from its top-left corner).

#include "platform/forms/control.h"
#include "platform/forms/picture.h"

#include <cstdint>
#include <functional>

class Image : public Control {
public:
    explicit Image(Form& form);
    std::function<void()> Click;

    // Stretched: the picture fills the control whatever its proportions.
    void setStretch(bool on);
    void setPicture(const Picture& picture);
    const Picture& picture() const { return picture_; }

    // For tests: the colour shown at a device pixel of the control (0xFFRRGGBB), 0 where no
    // picture is.
    uint32_t renderedPixel(int x, int y) const;

protected:
    void geometryChanged() override;
    bool takesFocus() const override { return false; }

private:
    // The stretched picture is computed once per picture and size, not on every paint.
    void refresh();
    Picture picture_;
    bool stretch_ = false;
};

class PictureBox : public Control {
public:
    explicit PictureBox(Form& form);
    std::function<void()> Click;

    void setPicture(const Picture& picture);
    const Picture& picture() const { return picture_; }

    // For tests: the colour of the picture at a device pixel of the control (0xFFRRGGBB), 0
    // where the picture does not reach.
    uint32_t renderedPixel(int x, int y) const;

protected:
    bool takesFocus() const override { return false; }

private:
    Picture picture_;
};
