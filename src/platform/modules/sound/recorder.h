#pragma once
// The recorder. Qt's sound source cannot be asked for the microphone safely:
// opening it waits inside the sound library until a suspended microphone is
// resumed (the window frozen meanwhile), the device it hands out is deleted
// under us when the stream fails, and it cannot live on a thread of its own
// (the sound library's connection is torn down under it when the server
// goes). So a take talks to the sound server itself, asynchronously, on a
// client connection and thread of its own that nothing else shares.
#include <QElapsedTimer>
#include <QString>

#include <memory>

#include "platform/sound.h"

namespace platform::sound {

class Microphone;

class AudioRecorder : public Recorder {
public:
    AudioRecorder();
    ~AudioRecorder() override;

    bool start(const QString& path, const QString& templatePath) override;
    RecordResult stop() override;
    void cancel() override { abandon(); }
    QString lastError() const override { return error_; }
    bool isRecording() const override { return mic_ != nullptr; }
    bool broken() const override;

    // Ends the take and drops what it captured.
    void abandon();

private:
    std::unique_ptr<Microphone> mic_;
    QElapsedTimer opening_;
    QString path_;
    QString error_;
    int rate_ = 22050;
    int channels_ = 1;
    int bits_ = 16;
};

}  // namespace platform::sound
