#pragma once
// The program's Application of the app tests, created by their main() on the offscreen platform.

class Application;

Application& TestApplication();
