#pragma once
// The D-Bus session bus the program may use, settled before anything connects to it.

// Without an address of the session bus, libdbus (which Qt's accessibility bridge and the
// D-Bus wallpaper backends use) and GDBus would start a bus of their own through
// "dbus-launch --autolaunch", a daemon that stays running after the program ends. Where no
// bus is known, this sets an address that connects nowhere, so nothing is started.
void KeepSessionBusFromAutolaunching();
