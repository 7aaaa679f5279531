#include "shell/frmmenu.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMouseEvent>

#include <algorithm>

#include "platform/artcache.h"
#include "platform/input.h"
#include "platform/screen.h"
#include "platform/services.h"
#include "shell/activity.h"
#include "shell/childlock.h"
#include "shell/media.h"
#include "shell/options.h"

namespace shell {

using platform::setTwipsGeometry;
using platform::twipsGeometry;
using platform::whole;

namespace {
FrmMenu* g_menu = nullptr;

// Swallows every input event for as long as it lives (it goes with the menu).
class InputBlock : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject*, QEvent* e) override { return platform::isUserInput(e); }
};

// A message for the parent, in a box of the program's own name.
void tellParent(const QString& text) { platform::tellParent(text, QStringLiteral("Plinkett")); }

// Every picture and sound is missing: said once, at start, rather than leave
// a parent with silent empty boxes.
void tellNoShippedFolder(const QStringList& lookedIn) {
    QStringList where;
    for (const QString& f : lookedIn) where << QDir::toNativeSeparators(f);
    tellParent(QStringLiteral("Plinkett cannot find its pictures and sounds. It looked in:\n\n%1\n\n"
                              "It will run without them. Start Plinkett from its build folder or install it again.")
                   .arg(where.join(u'\n')));
}

}  // namespace

void logNotSaved(const QString& why) {
    qWarning().noquote() << "Plinkett could not save its settings:" << why
                         << "(the settings from before stay as they were)";
}

namespace {
void tellNotSaved(const QString& why) {
    tellParent(QStringLiteral("Plinkett could not save its settings:\n\n%1\n\n"
                              "The settings from before stay as they were; the changes made since Plinkett started are lost.")
                   .arg(why));
}
}  // namespace

const std::array<const char*, 10> FrmMenu::kTipCaptions = {
    "", "LETTERS", "NUMBERS", "COLORS", "SHAPES", "ANIMALS", "SOUNDS", "PEEK-A-BOO", "DOODLE", "MUSIC"};

FrmMenu::FrmMenu() : platform::Form(Kind::FullScreen) {
    g_menu = this;
    setCaption(QStringLiteral("Plinkett, Version " PLINKETT_VERSION));
    setBackColor(QColor(0xC0, 0xC0, 0xFF));
    setMouseTracking(true);
    createControls();
}

FrmMenu::~FrmMenu() {
    if (g_menu == this) g_menu = nullptr;
}

FrmMenu* FrmMenu::instance() { return g_menu; }

void FrmMenu::createControls() {
    static const QColor backs[10] = {QColor(),        QColor(0xFFFFC0), QColor(0xC0C0FF), QColor(0xFFFF00), QColor(0xC0C0C0),
                                     QColor(0xC0FFFF), QColor(0xC0FFC0), QColor(0x00C000), QColor(0xFFC080), QColor(0xFF0000)};
    shpBorder = new platform::RectShape(this);
    shpBorder->setBorderColor(QColor(0xFF0000));
    shpBorder->setBorderWidth(10);
    for (int i = 0; i <= 9; ++i) {
        imgHead[i] = new platform::ImageBox(this);
        imgHead[i]->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    for (int i = 1; i <= 9; ++i) {
        auto* b = new platform::PictureBox(this);
        b->setObjectName(QStringLiteral("picButton%1").arg(i));
        b->setBackColor(backs[i]);
        b->setMouseTracking(true);
        connect(b, &platform::PictureBox::mouseMove, this, [this, i] { buttonMouseMove(i); });
        connect(b, &platform::PictureBox::clicked, this, [this, i] { openActivity(i); });
        picButton[i] = b;
    }
    for (int k = 0; k < 3; ++k) {
        auto* s = new platform::PictureBox(picButton[4]);
        s->setObjectName(QStringLiteral("picShape%1").arg(k));
        s->setBackColor(QColor(0x80FFFF));
        s->setMouseTracking(true);
        connect(s, &platform::PictureBox::mouseMove, this, [this] { buttonMouseMove(4); });
        connect(s, &platform::PictureBox::clicked, this, [this] { openActivity(4); });
        picShape[k] = s;
    }
    for (int i = 0; i <= 9; ++i) {
        QWidget* parent = i == 0 ? static_cast<QWidget*>(this) : (i == 4 ? static_cast<QWidget*>(picShape[2]) : picButton[i]);
        auto* t = new platform::Label(QString::fromLatin1(kTipCaptions[i]), parent);
        t->setObjectName(QStringLiteral("lblTip%1").arg(i));
        t->setBackColor(Qt::white);
        t->setForeColor(QColor(0x0000FF));
        t->setBorder(true);
        t->setAlignment(Qt::AlignCenter);
        t->setFont(platform::FontSpec{QStringLiteral("Arial"), 13.5, false});
        t->hide();
        if (i > 0) connect(t, &platform::Label::clicked, this, [this, i] { openActivity(i); });
        lblTip[i] = t;
    }
    Timer1 = new platform::Timer(this);
    Timer1->setInterval(1000);
    connect(Timer1, &platform::Timer::tick, this, &FrmMenu::timerTick);
    cmdParent = new platform::Button3D(this);
    cmdParent->setObjectName(QStringLiteral("cmdParent"));
    connect(cmdParent, &QAbstractButton::clicked, this, &FrmMenu::openOptions);
    cmdExit = new platform::Button3D(this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));
    connect(cmdExit, &QAbstractButton::clicked, this, [this] { exitProgram(); });
    // Locked, a click does nothing: a press held on the button, then the
    // parent's question, do what the click does.
    if (platform::childLock()) {
        holdParent = new HoldToPress(cmdParent);
        connect(holdParent, &HoldToPress::held, this, [this] { askParent([this] { openOptions(); }); });
        holdExit = new HoldToPress(cmdExit);
        connect(holdExit, &HoldToPress::held, this, [this] { askParent([this] { exitProgram(); }); });
    }
}

void FrmMenu::load() {
    OptionState& o = options();
    // The folders the data is read from: the user's own, then the shipped
    // media beside the program. The current directory plays no part.
    const FolderSearch folders = startFolders(QCoreApplication::applicationDirPath());
    const QFileInfo help(findData(QString::fromLatin1(kHelpFileName)));
    platform::setHelpFile(help.path(), help.fileName());
    // Settings: the user's file, else the shipped first-run values.
    loadSettings(findData(QString::fromLatin1(kSettingsFileName)), o);
    // The praise sounds a right answer plays.
    readPraise();
    // Every control placed and drawn for the screen.
    layout();
    // The opening sound, without waiting.
    play(readWhole(QStringLiteral("opening.wav")), PlayMode::NoWait);
    // Show and repaint at once.
    showForm();
    repaintNow();
    activate();
    if (!folders.shippedLookedIn.isEmpty()) tellNoShippedFolder(folders.shippedLookedIn);
}

void FrmMenu::layout() {
    OptionState& o = options();
    const platform::Screen& screen = platform::Screen::instance();
    // Screen scale factor from the design size.
    o.scaleFactor = whole(double(screen.height()) / kDesignHeight);
    if (float(double(screen.width()) / kDesignWidth) < float(o.scaleFactor))
        o.scaleFactor = whole(double(screen.width()) / kDesignWidth);
    makeFullScreen();
    // Units and the program-wide client size.
    const double cw = clientWidth(), ch = clientHeight();
    std::tie(U, V) = platform::gridUnits(cw, ch);
    o.clientWidth = whole(cw);
    o.clientHeight = whole(ch);
    // Title strip down the left edge.
    setTwipsGeometry(shpBorder, 0, 0, 10 * U, ch);
    // Title letters, first column.
    double y = whole(0.5 * V);
    for (int i = 0; i <= 6; ++i) {
        setTwipsGeometry(imgHead[i], whole(0.75 * U), y, 4 * U, 3 * V);
        y = whole(y + twipsGeometry(imgHead[i]).height);
    }
    // Title letters, second column.
    y = whole(0.5 * V + 2 * twipsGeometry(imgHead[0]).height);
    const double x2 = whole(5.25 * U);
    for (int i = 7; i <= 9; ++i) {
        setTwipsGeometry(imgHead[i], x2, y, 4 * U, 3 * V);
        y = whole(y + twipsGeometry(imgHead[i]).height);
    }
    // Picture buttons, 3 x 3, right of the strip.
    y = 0;
    double x = 10 * U;
    for (int i = 1; i <= 9; ++i) {
        setTwipsGeometry(picButton[i], x, y, 10 * U, 25.0 * V / 3);
        x += 10 * U;
        if (x > 30 * U) {
            x = 10 * U;
            y = whole(y + twipsGeometry(picButton[i]).height);
        }
    }
    // The three Shapes bands.
    const platform::TRect b4 = twipsGeometry(picButton[4]);
    const double band = b4.height / 3.0;
    setTwipsGeometry(picShape[0], 0, 0, b4.width, band);
    const double bandH = twipsGeometry(picShape[0]).height;
    setTwipsGeometry(picShape[1], 0, bandH, b4.width, bandH);
    setTwipsGeometry(picShape[2], 0, 2 * bandH, b4.width, bandH);
    // The adult's buttons at the foot of the strip.
    setTwipsGeometry(cmdParent, 1.5 * U, 22 * V, 3 * U, 2.5 * V);
    setTwipsGeometry(cmdExit, 5.5 * U, twipsGeometry(cmdParent).top, 3 * U, 2.5 * V);
    // Every picture's box has its size now.
    drawPictures();
    // Tips: Arial, scaled, hidden.
    const double tipPoints = o.scaleFactor * lblTip[0]->fontSpec().points;
    for (int i = 1; i <= 9; ++i) {
        lblTip[i]->setFont(platform::FontSpec{QStringLiteral("Arial"), tipPoints, false});
        lblTip[i]->hide();
    }
}

void FrmMenu::drawPictures() {
    // The menu's art is drawn once for its boxes' sizes and kept in the art
    // cache, so a start on the same screen only copies images (and needs no
    // SVG drawing at all: the two adult's buttons' icons are in it too). The
    // Shapes picture is drawn over the height of the three bands and each
    // band shows its third.
    const QSize band(std::max(1, picShape[0]->width()), std::max(1, picShape[0]->height()));
    std::vector<platform::ArtJob> jobs;
    for (int i = 0; i <= 9; ++i) jobs.push_back({QStringLiteral(":/shell/menu/title%1.svg").arg(i), imgHead[i]->size()});
    for (int i = 1; i <= 9; ++i)
        jobs.push_back({QStringLiteral(":/shell/menu/button%1.svg").arg(i),
                        i == 4 ? QSize(band.width(), 3 * band.height()) : picButton[i]->size()});
    // A button's picture goes inside its 4-pixel bevel.
    const auto iconSize = [](const QWidget* b) { return QSize(std::max(1, b->width() - 8), std::max(1, b->height() - 8)); };
    jobs.push_back({QStringLiteral(":/shell/icons/question.svg"), iconSize(cmdParent)});
    jobs.push_back({QStringLiteral(":/shell/icons/stop.svg"), iconSize(cmdExit)});
    // At device pixels: crisp on a high-density screen.
    const double dpr = devicePixelRatioF();
    const std::vector<platform::Picture> drawn =
        platform::drawArt(jobs, platform::artCacheFile(QStringLiteral("menu.art")), dpr, platform::CacheWrite::AfterPaint);
    for (int i = 0; i <= 9; ++i) imgHead[i]->setPicture(drawn[i]);
    cmdParent->setPicture(drawn[19]);
    cmdExit->setPicture(drawn[20]);
    for (int i = 1; i <= 9; ++i) {
        const platform::Picture& p = drawn[10 + i - 1];
        if (i != 4) {
            picButton[i]->setPicture(p);
            continue;
        }
        const QSize bandPx = platform::devicePixelSize(band, dpr);
        for (int k = 0; k < 3; ++k) {
            if (p.isNull()) {
                picShape[k]->setPicture(p);
                continue;
            }
            QImage third = p.image().copy(0, k * bandPx.height(), bandPx.width(), bandPx.height());
            third.setDevicePixelRatio(dpr);
            picShape[k]->setPicture(platform::Picture::fromImage(third));
        }
    }
}

void FrmMenu::buttonMouseMove(int i) {
    // A hand is never still: moves over the same button keep the wait that is
    // running, and only another button starts it again.
    if (i != tipIndex) {
        lblTip[tipIndex]->hide();
        tipIndex = i;
        Timer1->restart();
        return;
    }
    Timer1->setEnabled(true);
}

void FrmMenu::hideTip() {
    Timer1->setEnabled(false);
    lblTip[tipIndex]->hide();
}

void FrmMenu::backgroundMouseMove() { hideTip(); }

void FrmMenu::mouseMoveEvent(QMouseEvent*) { backgroundMouseMove(); }

void FrmMenu::timerTick() {
    const int i = tipIndex;
    if (i >= 1 && i <= 9) {
        platform::Label* tip = lblTip[i];
        QWidget* host = i == 4 ? static_cast<QWidget*>(picShape[2]) : picButton[i];
        const platform::TRect h = twipsGeometry(host);
        // The tip is sized to its caption.
        const platform::Screen& s = platform::Screen::instance();
        const QSize hint = tip->sizeHint();
        const double tw = s.toTwips(hint.width() + 8), th = s.toTwips(hint.height() + 2);
        setTwipsGeometry(tip, 0.5 * (h.width - tw), h.height - 1.25 * th, tw, th);
        tip->show();
        tip->raise();
    }
    Timer1->setEnabled(false);
}

void FrmMenu::openActivity(int index) {
    // Any tip showing goes.
    hideTip();
    // An activity not built yet (or an index outside 1..9) shows nothing.
    const std::optional<WindowId> id = menuButtonWindow(index);
    if (current_ || !id || !hasActivity(*id)) return;
    // The hourglass while the window is built and opened over the menu.
    setHourglassPointer();
    openWindow(*id);
}

bool FrmMenu::dialogOpen() const {
    // A dialog is parented to the menu while open; one that has closed may
    // wait there a moment to be deleted.
    const auto dialogs = findChildren<platform::Dialog*>(QString(), Qt::FindDirectChildrenOnly);
    return std::any_of(dialogs.begin(), dialogs.end(), [](const platform::Dialog* d) { return !d->isUnloaded(); });
}

void FrmMenu::openOptions() {
    // One Options window at a time.
    if (current_ || dialogOpen() || !hasDialog(WindowId::Options)) return;
    hideTip();
    hide();
    platform::Dialog* d = openDialog(WindowId::Options, this);
    if (!d) {
        showMenu();
        return;
    }
    // Its Exit shows the menu again, unless the program is ending meanwhile.
    connect(d, &platform::Dialog::exited, this, [this] {
        if (!exited_) showMenu();
    });
}

void FrmMenu::askParent(std::function<void()> then) {
    if (current_ || exited_ || dialogOpen() || !isVisible()) return;
    hideTip();
    auto* gate = new ParentGate;
    // Back on the menu, the child's pointer again, unless the answer led on.
    connect(gate, &platform::Dialog::exited, this, [this] {
        if (!exited_ && isVisible()) activate();
    });
    connect(gate, &ParentGate::passed, this, [this, then = std::move(then)] {
        if (!exited_) then();
    });
    gate->openOver(this, platform::TRect{});
}

void FrmMenu::openWindow(WindowId id) {
    current_ = createActivity(id);
    if (!current_) {
        showMenu();
        return;
    }
    connect(current_, &QObject::destroyed, this, [this, w = current_] {
        if (current_ == w) current_ = nullptr;
    });
    // The menu stays on the screen until the window has been built, laid out,
    // shown and painted over it: no frame without a window between the two.
    hideWhenCovered(current_);
    current_->open();
}

void FrmMenu::showMenu() {
    current_ = nullptr;
    showForm();
    activate();
}

void FrmMenu::activate() { setFingerPointer(); }

void FrmMenu::exitProgram(EndedBy by) {
    if (exited_) {
        // A message box from Exit may still wait for a parent who is gone.
        if (by == EndedBy::Desktop) QCoreApplication::exit(0);
        return;
    }
    exited_ = true;
    OptionState& o = options();
    // Save, into the user folder only.
    const QString path = userFilePath(QString::fromLatin1(kSettingsFileName));
    QString why;
    const bool saved = saveSettings(path, o, &why);
    // Default pointer.
    setDefaultPointer();
    // A save that failed left the old file whole; the parent hears why.
    if (!saved) {
        if (by == EndedBy::Parent)
            tellNotSaved(why);
        else
            logNotSaved(why);
    }
    // End. A program that is ending takes no more input: clicks and keys
    // still queued behind a sound would otherwise run their answers (and
    // their sounds) while the services are torn down.
    qApp->installEventFilter(new InputBlock(this));
    Timer1->setEnabled(false);
    QCoreApplication::exit(0);
}

}  // namespace shell
