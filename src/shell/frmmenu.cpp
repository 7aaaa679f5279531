#include "shell/frmmenu.h"

#include <QFileInfo>
#include <QMouseEvent>
#include <QTimer>

#include <algorithm>
#include <utility>

#include "platform/artcache.h"
#include "platform/screen.h"
#include "shell/activity.h"
#include "shell/childlock.h"
#include "shell/media.h"
#include "shell/options.h"
#include "shell/session.h"

namespace shell {

using platform::setTwipsGeometry;
using platform::twipsGeometry;
using platform::whole;

namespace {
FrmMenu* g_menu = nullptr;

// Rows `top`.. of `whole`, `size` pixels, sharing its pixels (no copy: at a
// large screen a banded button's picture is megabytes); a copy where the
// rows run past its end.
QImage rowsOf(const QImage& whole, int top, QSize size) {
    if (top < 0 || size.width() > whole.width() || top + size.height() > whole.height())
        return whole.copy(0, top, size.width(), size.height());
    auto* keep = new QImage(whole);
    QImage rows(
        keep->constScanLine(top), size.width(), size.height(), keep->bytesPerLine(), keep->format(),
        [](void* k) { delete static_cast<QImage*>(k); }, keep);
    if (rows.isNull()) delete keep;
    return rows;
}

// How long after the menu is back on the screen the windows are built ahead.
constexpr int kBuildAheadAfterMs = 100;
}  // namespace

FrmMenu::FrmMenu() : platform::Form(Kind::FullScreen) {
    g_menu = this;
    setCaption(QStringLiteral("Plinkett, Version " PLINKETT_VERSION));
    setBackColor(QColor(0xC0, 0xC0, 0xFF));
    setMouseTracking(true);
    // Nothing on the menu changes while an activity or Options covers it:
    // back on the screen, it shows the picture it had.
    setKeepsPicture(true);
    createControls();
    // The windows for the next visits are built a moment after the menu is
    // on the screen (its paint, or its kept picture put back): never before
    // it, nor before the window it covers has gone.
    connect(this, &platform::Form::painted, this, &FrmMenu::scheduleBuildAhead);
}

FrmMenu::~FrmMenu() {
    for (ActivityWindow* w : ahead_) delete w;
    if (g_menu == this) g_menu = nullptr;
}

FrmMenu* FrmMenu::instance() { return g_menu; }

void FrmMenu::createControls() {
    shpBorder = new platform::RectShape(this);
    shpBorder->setBorderColor(QColor(0xFF0000));
    shpBorder->setBorderWidth(10);
    for (platform::ImageBox*& head : imgHead) {
        head = new platform::ImageBox(this);
        head->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    const std::vector<MenuButton>& rows = menuButtons();
    const int n = int(rows.size());
    picButton.assign(size_t(n + 1), nullptr);
    picBand.assign(size_t(n + 1), {});
    lblTip.assign(size_t(n + 1), nullptr);
    // A move over a button or one of its bands is a move over the button, and
    // a click on either (or on its tip) opens its activity.
    const auto wire = [this](platform::PictureBox* box, int i) {
        box->setMouseTracking(true);
        connect(box, &platform::PictureBox::mouseMove, this, [this, i] { buttonMouseMove(i); });
        connect(box, &platform::PictureBox::clicked, this, [this, i] { openActivity(i); });
    };
    for (int i = 1; i <= n; ++i) {
        const MenuButton& row = rows[size_t(i - 1)];
        auto* b = new platform::PictureBox(this);
        b->setObjectName(QStringLiteral("picButton%1").arg(i));
        b->setBackColor(row.back);
        wire(b, i);
        picButton[size_t(i)] = b;
        for (int k = 0; row.bands > 1 && k < row.bands; ++k) {
            auto* band = new platform::PictureBox(b);
            band->setObjectName(QStringLiteral("picButton%1Band%2").arg(i).arg(k));
            band->setBackColor(row.bandBack);
            wire(band, i);
            picBand[size_t(i)].push_back(band);
        }
    }
    for (int i = 0; i <= n; ++i) {
        auto* t =
            new platform::Label(QString::fromLatin1(i == 0 ? "" : rows[size_t(i - 1)].tip), i == 0 ? this : tipHost(i));
        t->setObjectName(QStringLiteral("lblTip%1").arg(i));
        t->setBackColor(Qt::white);
        t->setForeColor(QColor(0x0000FF));
        t->setBorder(true);
        t->setAlignment(Qt::AlignCenter);
        t->setFont(platform::FontSpec{QStringLiteral("Arial"), 13.5, false});
        t->hide();
        if (i > 0) connect(t, &platform::Label::clicked, this, [this, i] { openActivity(i); });
        lblTip[size_t(i)] = t;
    }
    Timer1 = new platform::Timer(this);
    Timer1->setInterval(1000);
    connect(Timer1, &platform::Timer::tick, this, &FrmMenu::timerTick);
    cmdParent = new platform::Button3D(this);
    cmdParent->setObjectName(QStringLiteral("cmdParent"));
    connect(cmdParent, &QAbstractButton::clicked, this, &FrmMenu::openOptions);
    cmdExit = new platform::Button3D(this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));
    connect(cmdExit, &QAbstractButton::clicked, this, &FrmMenu::exitRequested);
    // Locked, a click does nothing: a press held on the button, then the
    // parent's question, do what the click does.
    if (platform::childLock()) {
        holdParent = new HoldToPress(cmdParent);
        connect(holdParent, &HoldToPress::held, this, [this] { askParent([this] { openOptions(); }); });
        holdExit = new HoldToPress(cmdExit);
        connect(holdExit, &HoldToPress::held, this, [this] { askParent([this] { emit exitRequested(); }); });
    }
}

void FrmMenu::load() {
    // Every control placed and drawn for the screen.
    layout();
    // The opening sound, without waiting.
    play(readWhole(QStringLiteral("opening.wav")), PlayMode::NoWait);
    // Show and repaint at once.
    showForm();
    repaintNow();
    activate();
}

void FrmMenu::layout() {
    RunValues& run = runValues();
    const platform::Screen& screen = platform::Screen::instance();
    // Screen scale factor from the design size.
    run.scaleFactor = whole(double(screen.height()) / kDesignHeight);
    if (float(double(screen.width()) / kDesignWidth) < float(run.scaleFactor))
        run.scaleFactor = whole(double(screen.width()) / kDesignWidth);
    makeFullScreen();
    // Units and the program-wide client size.
    const double cw = clientWidth(), ch = clientHeight();
    std::tie(U, V) = platform::gridUnits(cw, ch);
    run.clientWidth = whole(cw);
    run.clientHeight = whole(ch);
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
    // Picture buttons right of the strip, three to a row, the rows sharing
    // the screen's height.
    const int rows = std::max(1, (buttonCount() + 2) / 3);
    y = 0;
    double x = 10 * U;
    for (int i = 1; i <= buttonCount(); ++i) {
        setTwipsGeometry(picButton[size_t(i)], x, y, 10 * U, 25.0 * V / rows);
        x += 10 * U;
        if (x > 30 * U) {
            x = 10 * U;
            y = whole(y + twipsGeometry(picButton[size_t(i)]).height);
        }
    }
    // A banded button's bands, each as high as the first.
    for (int i = 1; i <= buttonCount(); ++i) {
        const std::vector<platform::PictureBox*>& bands = picBand[size_t(i)];
        if (bands.empty()) continue;
        const platform::TRect b = twipsGeometry(picButton[size_t(i)]);
        setTwipsGeometry(bands[0], 0, 0, b.width, b.height / double(bands.size()));
        const double bandH = twipsGeometry(bands[0]).height;
        for (size_t k = 1; k < bands.size(); ++k) setTwipsGeometry(bands[k], 0, double(k) * bandH, b.width, bandH);
    }
    // The adult's buttons at the foot of the strip.
    setTwipsGeometry(cmdParent, 1.5 * U, 22 * V, 3 * U, 2.5 * V);
    setTwipsGeometry(cmdExit, 5.5 * U, twipsGeometry(cmdParent).top, 3 * U, 2.5 * V);
    // Every picture's box has its size now.
    drawPictures();
    // Tips: Arial, scaled, hidden.
    const double tipPoints = run.scaleFactor * lblTip[0]->fontSpec().points;
    for (int i = 1; i <= buttonCount(); ++i) {
        lblTip[size_t(i)]->setFont(platform::FontSpec{QStringLiteral("Arial"), tipPoints, false});
        lblTip[size_t(i)]->hide();
    }
}

void FrmMenu::drawPictures() {
    // The menu's art is drawn once for its boxes' sizes and kept in the art
    // cache, so a start on the same screen only copies images (and needs no
    // SVG drawing at all: the two adult's buttons' icons are in it too). A
    // banded button's picture is drawn over the height of its bands and each
    // band shows its slice. The jobs: the title letters, the buttons in
    // order, the two icons.
    const std::vector<MenuButton>& rows = menuButtons();
    const auto bandSize = [this](int i) {
        const QWidget* band = picBand[size_t(i)][0];
        return QSize(std::max(1, band->width()), std::max(1, band->height()));
    };
    std::vector<platform::ArtJob> jobs;
    for (size_t i = 0; i < imgHead.size(); ++i)
        jobs.push_back({QStringLiteral(":/shell/menu/title%1.svg").arg(i), imgHead[i]->size()});
    const size_t firstButton = jobs.size();
    for (int i = 1; i <= buttonCount(); ++i) {
        const int bands = int(picBand[size_t(i)].size());
        const QSize size =
            bands ? QSize(bandSize(i).width(), bands * bandSize(i).height()) : picButton[size_t(i)]->size();
        jobs.push_back({rows[size_t(i - 1)].picture, size});
    }
    const size_t firstIcon = jobs.size();
    // A button's picture goes inside its 4-pixel bevel.
    const auto iconSize = [](const QWidget* b) {
        return QSize(std::max(1, b->width() - 8), std::max(1, b->height() - 8));
    };
    jobs.push_back({QStringLiteral(":/shell/icons/question.svg"), iconSize(cmdParent)});
    jobs.push_back({QStringLiteral(":/shell/icons/stop.svg"), iconSize(cmdExit)});
    // At device pixels: crisp on a high-density screen.
    const double dpr = devicePixelRatioF();
    const std::vector<platform::Picture> drawn = platform::drawArt(
        jobs, platform::artCacheFile(QStringLiteral("menu.art")), dpr, platform::CacheWrite::AfterPaint);
    for (size_t i = 0; i < imgHead.size(); ++i) imgHead[i]->setPicture(drawn[i]);
    cmdParent->setPicture(drawn[firstIcon]);
    cmdExit->setPicture(drawn[firstIcon + 1]);
    for (int i = 1; i <= buttonCount(); ++i) {
        const platform::Picture& p = drawn[firstButton + size_t(i - 1)];
        const std::vector<platform::PictureBox*>& bands = picBand[size_t(i)];
        if (bands.empty()) {
            picButton[size_t(i)]->setPicture(p);
            continue;
        }
        const QSize bandPx = platform::devicePixelSize(bandSize(i), dpr);
        for (size_t k = 0; k < bands.size(); ++k) {
            if (p.isNull()) {
                bands[k]->setPicture(p);
                continue;
            }
            QImage slice = rowsOf(p.image(), int(k) * bandPx.height(), bandPx);
            slice.setDevicePixelRatio(dpr);
            bands[k]->setPicture(platform::Picture::fromImage(slice));
        }
    }
}

void FrmMenu::buttonMouseMove(int i) {
    // A hand is never still: moves over the same button keep the wait that is
    // running, and only another button starts it again.
    if (i != tipIndex) {
        lblTip[size_t(tipIndex)]->hide();
        tipIndex = i;
        Timer1->restart();
        return;
    }
    Timer1->setEnabled(true);
}

void FrmMenu::hideTip() {
    Timer1->setEnabled(false);
    lblTip[size_t(tipIndex)]->hide();
}

QWidget* FrmMenu::tipHost(int i) const {
    const std::vector<platform::PictureBox*>& bands = picBand[size_t(i)];
    return bands.empty() ? static_cast<QWidget*>(picButton[size_t(i)]) : bands.back();
}

void FrmMenu::backgroundMouseMove() { hideTip(); }

void FrmMenu::mouseMoveEvent(QMouseEvent*) { backgroundMouseMove(); }

void FrmMenu::timerTick() {
    const int i = tipIndex;
    if (i >= 1 && i <= buttonCount()) {
        platform::Label* tip = lblTip[size_t(i)];
        const platform::TRect h = twipsGeometry(tipHost(i));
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
    // A button without an activity (or an index outside the buttons) shows nothing.
    if (current_ || !hasActivity(index)) return;
    // The hourglass while the window is built and opened over the menu.
    setHourglassPointer();
    openWindow(index);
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
    // The parent may change what the activities read (settings, recordings,
    // pictures): the windows built ahead are built again afterwards.
    dropBuiltAhead();
    platform::Dialog* d = openDialog(WindowId::Options, this);
    if (!d) {
        showMenu();
        return;
    }
    // The menu goes once the dialog is on the screen, so that no bare
    // desktop shows in between.
    hideWhenCovered(d);
    // Its Exit shows the menu again, unless the program is ending meanwhile.
    connect(d, &platform::Dialog::exited, this, [this] {
        if (!shutDown_) showMenu();
    });
}

void FrmMenu::askParent(std::function<void()> then) {
    if (current_ || shutDown_ || dialogOpen() || !isVisible()) return;
    hideTip();
    auto* gate = new ParentGate;
    // Back on the menu, the child's pointer again, unless the answer led on.
    connect(gate, &platform::Dialog::exited, this, [this] {
        if (!shutDown_ && isVisible()) activate();
    });
    connect(gate, &ParentGate::passed, this, [this, then = std::move(then)] {
        if (!shutDown_) then();
    });
    gate->openOver(this, platform::TRect{});
}

void FrmMenu::setShowsActivitiesOnStage(bool on) {
    if (!on) {
        dropBuiltAhead();
        stage_.reset();
    } else if (!stage_) {
        dropBuiltAhead();
        stage_ = std::make_unique<platform::Stage>();
    }
}

void FrmMenu::setBuildsAhead(bool on) {
    buildsAhead_ = on;
    if (!on) dropBuiltAhead();
}

QByteArray FrmMenu::aheadKey() {
    // A window reads its files when it is built: a file added, removed or
    // replaced in either folder since (which changes the folder's time) has
    // the next visit's window built anew, as do other settings.
    QByteArray key = formatSettings(options());
    for (const QString& folder : dataFolders())
        if (!folder.isEmpty()) key += QByteArray::number(QFileInfo(folder).lastModified().toMSecsSinceEpoch()) + ' ';
    return key;
}

void FrmMenu::scheduleBuildAhead() {
    if (!buildsAhead_ || aheadScheduled_) return;
    aheadScheduled_ = true;
    QTimer::singleShot(kBuildAheadAfterMs, this, &FrmMenu::buildAhead);
}

void FrmMenu::buildAhead() {
    aheadScheduled_ = false;
    if (!buildsAhead_ || shutDown_ || current_ || dialogOpen() || !isVisible()) return;
    if (const QByteArray now = aheadKey(); now != aheadKey_) {
        dropBuiltAhead();
        aheadKey_ = now;
    }
    ahead_.resize(size_t(buttonCount() + 1), nullptr);
    for (int i = 1; i <= buttonCount(); ++i) {
        if (ahead_[size_t(i)] || !hasActivity(i)) continue;
        ActivityWindow* w = createActivity(i);
        if (!w) continue;
        w->prepare();
        ahead_[size_t(i)] = w;
        // One window a turn of the event loop: a click meanwhile waits for
        // one window's building at most.
        aheadScheduled_ = true;
        QTimer::singleShot(0, this, &FrmMenu::buildAhead);
        return;
    }
}

void FrmMenu::dropBuiltAhead() {
    for (ActivityWindow*& w : ahead_) {
        if (w) w->deleteLater();
        w = nullptr;
    }
}

ActivityWindow* FrmMenu::takeBuiltAhead(int index) {
    if (index < 1 || index >= int(ahead_.size()) || !ahead_[size_t(index)]) return nullptr;
    if (aheadKey() != aheadKey_) {
        dropBuiltAhead();
        return nullptr;
    }
    return std::exchange(ahead_[size_t(index)], nullptr);
}

void FrmMenu::openWindow(int index) {
    current_ = takeBuiltAhead(index);
    if (!current_) current_ = createActivity(index);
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
    // An activity left before it covered the menu: the menu never went.
    const bool stayed = isVisible();
    showForm();
    activate();
    if (stayed) scheduleBuildAhead();
}

void FrmMenu::activate() { setFingerPointer(); }

void FrmMenu::shutDown() {
    shutDown_ = true;
    Timer1->setEnabled(false);
}

}  // namespace shell
