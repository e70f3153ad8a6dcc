#pragma once
// A window of the program. Geometry is in twips; width and height are outer sizes: the
// client area is the outer size less two dialog frames across and less the caption, the menu
// bar and two frames down (GetSystemMetrics). Drawing goes to the client area's surface and
// stays there until the form is cleared.

#include "platform/forms/color.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class QWidget;
class FormWindow;
class Control;
class Menu;

enum class BorderStyle { Sizable, FixedDouble };

class Form {
public:
    Form();
    virtual ~Form();
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    // Notifications. Unload gets the cancel argument: set it nonzero to keep the form open.
    std::function<void()> Load;
    std::function<void()> Paint;
    std::function<void(int16_t& cancel)> Unload;
    std::function<void()> Click;

    // Raises Load once, the first time the form is loaded or shown.
    void load();
    void show();
    // Shows the form and returns when it has been closed; other forms take no input meanwhile.
    void showModal();
    void hide();
    // Closes the form as the user's close command does (Unload is raised, and may cancel).
    void close();
    bool isLoaded() const;
    bool visible() const;

    void setCaption(std::string_view caption);
    std::string caption() const;
    void setBorderStyle(BorderStyle style);
    void setMinButton(bool on);
    void setMaxButton(bool on);
    void setBackColor(Color color);
    Color backColor() const;

    void setLeft(int twips);
    void setTop(int twips);
    void setWidth(int twips);
    void setHeight(int twips);
    void move(int left, int top, int width, int height);
    int left() const;
    int top() const;
    int width() const;
    int height() const;
    // Size of the client area in twips.
    int scaleWidth() const;
    int scaleHeight() const;

    // Size of a text in the form's font, in twips.
    int textWidth(std::string_view text) const;
    int textHeight(std::string_view text) const;

    // Drawing on the client area in twips, one-pixel pen.
    void cls();
    void fillRect(int x1, int y1, int x2, int y2, Color color);
    void rectangle(int x1, int y1, int x2, int y2, Color color);
    void line(int x1, int y1, int x2, int y2, Color color);

    // The platform's window: for the layer's controls and for tests.
    QWidget* widget() const;
    QWidget* clientArea() const;
    FormWindow* window() const { return window_.get(); }

private:
    friend class FormWindow;
    std::unique_ptr<FormWindow> window_;
    bool loaded_ = false;
};
