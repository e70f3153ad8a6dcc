#pragma once
// The Qt application muralo-restore needs to decode every picture format: SVG text is drawn
// through Qt's font database and TIFF comes through Qt's plugins. It shows no window, so it runs
// on Qt's offscreen platform whatever the session is.

#include <memory>

class QGuiApplication;

class RestoreApplication {
public:
    RestoreApplication();
    ~RestoreApplication();
    RestoreApplication(const RestoreApplication&) = delete;
    RestoreApplication& operator=(const RestoreApplication&) = delete;

private:
    std::unique_ptr<QGuiApplication> application_;
};
