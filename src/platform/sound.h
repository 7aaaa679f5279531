#pragma once
// Sound data and the player every window plays it through.
#include <QByteArray>
#include <QLoggingCategory>
#include <QObject>
#include <QString>

Q_DECLARE_LOGGING_CATEGORY(lcSound)

namespace platform {

// The whole content of a wave file, exactly as stored, plus the name it was
// read by (for the log). Empty data stands for silence.
struct SoundData {
    QByteArray bytes;
    QString name;
    bool isEmpty() const { return bytes.isEmpty(); }
};

enum class PlayMode { Wait = 0, NoWait = 1 };

// Plays wave data from memory. play() first cuts off whatever is still
// playing; with PlayMode::Wait it returns when the last sample has been heard
// (inside a platform::Wait, so the window repaints and holds clicks).
// Every play and every cut-off is logged to plinkett.sound as
// "play NAME wait|nowait" and "stop".
class SoundPlayer {
public:
    virtual ~SoundPlayer();
    void play(const SoundData& data, PlayMode mode);
    // Cuts off the current sound (with a short fade), if any.
    void stop();
    // The window that is playing has been left while its sound was waited
    // for: the sound ends now (and with it the wait), and what the window's
    // code goes on to play is silent, until that code has run to its end and
    // the program waits for input again.
    void silenceLeftWindow();
    bool silenced() const { return silenced_; }
    virtual bool isPlaying() const = 0;

protected:
    virtual void doPlay(const SoundData& data, PlayMode mode) = 0;
    virtual void doStop() = 0;

private:
    bool silenced_ = false;
    QMetaObject::Connection idle_;  // ends the silence
};

// What ending a recording came to.
enum class RecordResult {
    Saved,            // samples were captured and the file replaced
    NothingCaptured,  // nothing worth keeping arrived (no samples, a take too
                      // short to be meant, or the stream broke part way):
                      // the old file is untouched
    SaveFailed,       // the file could not be written: the old one is untouched
    NoMicrophone,     // the microphone never opened (none, or it stayed
                      // suspended): the old file is untouched
};

// Records from the default microphone into a wave file. What is captured is
// kept aside and replaces the file only at stop(), and only when it holds
// enough to be a take, so a failed or empty take never costs the old recording.
class Recorder {
public:
    virtual ~Recorder() = default;
    // Starts recording for `path` in the format of the wave file `templatePath`
    // (22050 Hz 16-bit mono when the template cannot be read). Returns at
    // once: the microphone may still be opening (see broken()). False: no
    // microphone or no sound server; nothing was started.
    virtual bool start(const QString& path, const QString& templatePath) = 0;
    // Ends the recording and writes the file (atomically).
    virtual RecordResult stop() = 0;
    // Ends the recording and drops what was captured; the file is untouched.
    virtual void cancel() = 0;
    virtual bool isRecording() const = 0;
    // The take under way can capture nothing more: the microphone did not
    // open in time, or its stream failed. stop() then says which.
    virtual bool broken() const { return false; }
    // Why the last stop() came to SaveFailed, for the parent.
    virtual QString lastError() const { return {}; }
};
}  // namespace platform
