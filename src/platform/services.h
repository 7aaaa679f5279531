#pragma once
// The system services the windows use, each behind a small interface with the
// real implementation (realservices.cpp) and a test double (tests/support).
#include <QString>

#include <memory>

#include "platform/sound.h"

class QWidget;

namespace platform {

class HelpViewer {
public:
    virtual ~HelpViewer() = default;
    // Opens the help file at a topic number (1..12).
    virtual void show(const QString& helpFile, int topic) = 0;
};

class MessageBox {
public:
    enum Buttons { Ok = 0, OkCancel = 1 };
    enum Result { ResultOk = 1, ResultCancel = 2 };
    virtual ~MessageBox() = default;
    virtual int show(const QString& text, const QString& title, Buttons buttons) = 0;
};

// pause(d): d seconds during which the window repaints but handles no input.
class Clock {
public:
    virtual ~Clock() = default;
    virtual void pause(double seconds) = 0;
};

// RND: uniform numbers in [0, 1), seeded from the time at every activity's Open.
class Random {
public:
    virtual ~Random() = default;
    virtual void seedFromTime() = 0;
    virtual double next() = 0;
};

class Printer;  // printer.h

struct Services {
    SoundPlayer* sound = nullptr;
    Recorder* recorder = nullptr;
    HelpViewer* help = nullptr;
    MessageBox* messages = nullptr;
    Clock* clock = nullptr;
    Random* random = nullptr;
    Printer* printer = nullptr;
};

// The program-wide services; main() installs the real ones, tests their doubles.
Services& services();

// Tells the parent something in a box with an OK button, under `title`
// (nothing when no message box is installed).
void tellParent(const QString& text, const QString& title);

// The real implementations one by one (tests use them beside the doubles).
std::unique_ptr<Clock> createRealClock();
std::unique_ptr<Random> createRealRandom();
std::unique_ptr<MessageBox> createRealMessageBox();

// Installs the real services (released by shutdownRealServices()).
void installRealServices();
// Stops and deletes every sink and source, lets their teardown finish on the
// event loop, then releases the real services. Called once, at the end.
void shutdownRealServices();

}  // namespace platform
