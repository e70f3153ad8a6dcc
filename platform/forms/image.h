#pragma once
// Controls that show a picture: the image (stretched or at natural size) and the picture box
// (at natural size from its top-left corner).

#include "platform/forms/control.h"
#include "platform/forms/picture.h"

#include <cstdint>
#include <functional>
#include <optional>

class Image : public Control {
public:
    explicit Image(Form& form);
    std::function<void()> Click;

    // Stretched: the picture fills the control whatever its proportions.
    void setStretch(bool on);
    // A stretched picture keeps its shape: fitted whole inside the control, centred on the
    // cell grey the gallery's thumbnails stand on (kThumbnailBackground).
    void setKeepAspect(bool on);
    void setPicture(const Picture& picture);
    const Picture& picture() const { return picture_; }

    // The size in device pixels the control computes its stretched picture at; 0 x 0 where
    // it does not stretch or has no size. Pixels computed at this size on another thread
    // (Picture::stretched) are handed in with setStretchedPicture.
    int stretchedWidth() const;
    int stretchedHeight() const;
    // That size with the shape the picture is shown in (Picture::stretched).
    StretchTarget stretchTarget() const;
    // As setPicture on a stretching control, with the pixels computed already: nothing means
    // the file could not be decoded, and the control is left without a picture.
    void setStretchedPicture(const Picture& picture, std::optional<Bitmap> pixels);

    // For tests: the colour shown at a device pixel of the control (0xFFRRGGBB), 0 where no
    // picture is.
    uint32_t renderedPixel(int x, int y) const;

protected:
    void geometryChanged() override;
    bool takesFocus() const override { return false; }

private:
    // The stretched picture is computed once per picture and size, not on every paint.
    void refresh();
    void show(std::optional<Bitmap> stretched);
    Picture picture_;
    bool stretch_ = false;
    bool keepAspect_ = false;
};

class PictureBox : public Control {
public:
    explicit PictureBox(Form& form);
    std::function<void()> Click;

    void setPicture(const Picture& picture);
    const Picture& picture() const { return picture_; }
    // A picture larger than the part of the box that lies in its window's client area is
    // scaled down to lie whole inside that part, its shape kept, centred on the back colour;
    // a smaller one stays at its own size at the top-left corner. For the next picture set.
    void setShrinkToFit(bool on);

    // What the box computes a picture at now (Picture::boxed), so that the pixels can be
    // computed on another thread and handed in with setShownPicture.
    BoxTarget shownTarget() const;
    // As setPicture, with the pixels computed already: nothing means the file could not be
    // decoded, and the box is left without a picture.
    void setShownPicture(const Picture& picture, std::optional<BoxPixels> pixels);

    // For tests: the colour of the picture at a device pixel of the control (0xFFRRGGBB), 0
    // where the picture does not reach.
    uint32_t renderedPixel(int x, int y) const;

protected:
    bool takesFocus() const override { return false; }

private:
    Picture picture_;
    bool shrinkToFit_ = false;
};
