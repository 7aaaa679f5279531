#include "shell/frmsedit.h"

#include <QRegularExpression>

#include "platform/files.h"
#include "platform/screen.h"
#include "shell/activity.h"
#include "shell/media.h"
#include "shell/recording.h"

namespace shell {

using platform::FontSpec;
using platform::RecordResult;
using platform::setTwipsGeometry;

namespace {
const QString kPlay = QStringLiteral("Play");
const QString kPlaying = QStringLiteral("Playing ...");
bool isPraise(const QString& name) {
    static const QRegularExpression rx(QStringLiteral("^praise[1-5]\\.wav$"),
                                       QRegularExpression::CaseInsensitiveOption);
    return rx.match(name).hasMatch();
}
}  // namespace

std::vector<SoundEntry> parseSoundList(const QByteArray& text) {
    static const QRegularExpression line(QStringLiteral("^\\s*\"([^\"]*)\"\\s*,\\s*\"([^\"]*)\"\\s*$"));
    std::vector<SoundEntry> out;
    for (const QString& l : QString::fromUtf8(text).split(u'\n')) {
        const QRegularExpressionMatch m = line.match(l);
        if (!m.hasMatch() || !recordableName(m.captured(1))) continue;
        out.push_back({m.captured(1), m.captured(2)});
    }
    return out;
}

FrmSEdit::FrmSEdit() : platform::Dialog(kDesignWidth, kDesignHeight, kSoundEditorHelpTopic) {
    setObjectName(QStringLiteral("frmSEdit"));
    setCaption(QStringLiteral("Plinkett Sound Editor"));
    setBackColor(QColor(0xFFFFC0));
    createControls();
}

FrmSEdit::~FrmSEdit() { dropTake(); }

void FrmSEdit::createControls() {
    auto label = [this](const char* name, const QString& caption, const FontSpec& font) {
        auto* l = new platform::Label(caption, this);
        l->setObjectName(QLatin1String(name));
        l->setTransparent(true);
        l->setFont(font);
        return l;
    };
    Label1 = label("Label1", QStringLiteral("Recordable Sounds:"), FontSpec{QStringLiteral("Arial"), 12, true});
    setTwipsGeometry(Label1, 120, 0, 3600, 360);

    lstFiles = new QListWidget(this);
    lstFiles->setObjectName(QStringLiteral("lstFiles"));
    lstFiles->setFont(platform::makeFont(FontSpec{QStringLiteral("Arial"), 12, false}));
    lstFiles->setStyleSheet(
        QStringLiteral("QListWidget { background-color: #0000FF; color: #FFFFFF; }"
                       "QListWidget::item:selected { background-color: #FFFFC0; color: #000000; }"));
    setTwipsGeometry(lstFiles, 120, 360, 4695, 3030);
    connect(lstFiles, &QListWidget::currentRowChanged, this, &FrmSEdit::select);
    connect(lstFiles, &QListWidget::itemDoubleClicked, this, [this] {
        select();
        play();
    });

    // The labels lie under their buttons; "Playing ..." is wider than "Play"
    // and shows while the button is hidden.
    lblPlay = label("lblPlay", kPlay, FontSpec{QStringLiteral("Arial"), 13.5, false});
    setTwipsGeometry(lblPlay, 4920, 480, 1740, 375);
    lblRecord = label("lblRecord", QStringLiteral("Record"), FontSpec{QStringLiteral("Arial"), 13.5, false});
    setTwipsGeometry(lblRecord, 4920, 1200, 1050, 375);
    cmdPlay = platform::makeButton(this, "cmdPlay", QStringLiteral(":/shell/icons/play.svg"));
    setTwipsGeometry(cmdPlay, 6000, 360, 600, 600);
    connect(cmdPlay, &QAbstractButton::clicked, this, &FrmSEdit::play);
    cmdRecord = platform::makeButton(this, "cmdRecord", QStringLiteral(":/shell/icons/record.svg"));
    setTwipsGeometry(cmdRecord, 6000, 1080, 600, 600);
    connect(cmdRecord, &QAbstractButton::clicked, this, &FrmSEdit::record);
    cmdStop = platform::makeButton(this, "cmdStop", QStringLiteral(":/shell/icons/stop_rec.svg"));
    setTwipsGeometry(cmdStop, 6000, 1080, 600, 600);
    cmdStop->hide();
    connect(cmdStop, &QAbstractButton::clicked, this, &FrmSEdit::stop);

    fraChoice = new platform::Panel3D(this);
    fraChoice->setObjectName(QStringLiteral("fraChoice"));
    fraChoice->setBackColor(QColor(0, 0, 0xFF));
    setTwipsGeometry(fraChoice, 5040, 1920, 1335, 1455);
    const FontSpec buttons{QStringLiteral("Arial"), 8.25, true};
    cmdHelp = platform::makeButton(fraChoice, "cmdHelp");
    cmdHelp->setCaption(QStringLiteral("&Help"));
    cmdHelp->setFont(buttons);
    setTwipsGeometry(cmdHelp, 120, 180, 1095, 495);
    connect(cmdHelp, &QAbstractButton::clicked, this, &FrmSEdit::help);
    cmdExit = platform::makeButton(fraChoice, "cmdExit");
    cmdExit->setCaption(QStringLiteral("E&xit"));
    cmdExit->setFont(buttons);
    setTwipsGeometry(cmdExit, 120, 780, 1095, 495);
    connect(cmdExit, &QAbstractButton::clicked, this, &FrmSEdit::exit);

    take_ = new RecordingTake(this);
    Timer1 = take_->limit();
    connect(take_, &RecordingTake::ended, this, &FrmSEdit::stop);
}

bool FrmSEdit::recording() const { return take_->running(); }

void FrmSEdit::open() {
    // Filling the list moves its selection: that is not a click.
    loading = true;
    // The list, in file order; a missing or damaged file gives what it can.
    entries = parseSoundList(platform::readWholeFile(findData(QStringLiteral("pedit4.ini"))));
    for (const SoundEntry& e : entries) lstFiles->addItem(e.description);
    // The first entry, without playing it.
    selectedEntry = 0;
    if (!entries.empty()) lstFiles->setCurrentRow(0);
    // With nothing to act on, Play and Record have nothing to do.
    cmdPlay->setEnabled(!entries.empty());
    cmdRecord->setEnabled(!entries.empty());
    // Centring is the dialog's own.
    loading = false;
}

void FrmSEdit::select() {
    if (loading || recording()) return;
    const int row = lstFiles->currentRow();
    if (row >= 0 && row < int(entries.size())) selectedEntry = row;
}

void FrmSEdit::play() {
    if (recording()) return;
    playEntry(selectedEntry);
}

void FrmSEdit::playEntry(int i) {
    if (i < 0 || i >= int(entries.size())) return;
    // While it plays only "Playing ..." shows.
    cmdPlay->hide();
    lblRecord->hide();
    cmdRecord->hide();
    lblPlay->setText(kPlaying);
    lblPlay->repaint();
    // To its end; the window repaints meanwhile and takes clicks afterwards.
    shell::play(readWhole(entries[size_t(i)].file), PlayMode::Wait);
    // Then the buttons come back.
    lblPlay->setText(kPlay);
    lblPlay->repaint();
    cmdPlay->show();
    lblRecord->show();
    cmdRecord->show();
}

void FrmSEdit::record() {
    if (recording() || selectedEntry < 0 || selectedEntry >= int(entries.size())) return;
    // The take is kept aside and replaces the file the activities play only
    // when it holds a real take, so a failure never costs the old sound.
    // While it runs the selection stays (select() and the list are off).
    if (!take_->start(entries[size_t(selectedEntry)].file)) return;
    lblPlay->hide();
    cmdPlay->hide();
    cmdRecord->hide();
    setRecordingControls(true);
    cmdStop->show();
}

void FrmSEdit::stop() {
    if (!recording()) return;
    const int entry = selectedEntry;
    // Hidden before the microphone closes: that may deliver held clicks,
    // which must find nothing to stop twice.
    cmdStop->hide();
    const RecordResult result = take_->stop();
    lblPlay->show();
    setRecordingControls(false);
    // The new recording, played back at once (Play brings the buttons back).
    if (result == RecordResult::Saved) {
        const QString& name = entries[size_t(entry)].file;
        // The praise sounds are held in memory for the whole run.
        if (isPraise(name)) readPraise();
        playEntry(entry);
        return;
    }
    cmdPlay->show();
    cmdRecord->show();
    take_->explain(result);
}

void FrmSEdit::setRecordingControls(bool on) {
    lstFiles->setEnabled(!on);
    cmdHelp->setEnabled(!on);
    cmdExit->setEnabled(!on);
    setHelpTopic(on ? 0 : kSoundEditorHelpTopic);
}

void FrmSEdit::dropTake() { take_->cancel(); }

void FrmSEdit::exit() {
    dropTake();
    platform::Dialog::exit();
}

}  // namespace shell
