/*
 * Builds the options dialog from three tables, for frames, divider lines and setting controls, and
 * ties each setting control to one integer member of SavedOptions. The constructor only creates
 * widgets; open() copies the values from options() into them, so it must run before the controls
 * mean anything. From then on a click or a spin writes straight to options(), not when the dialog
 * closes. The list bound runs parallel to optionBindings(): open(), controlClicked() and control()
 * use one index for both, so the two must keep the same length and order.
 */
#include "shell/frmopt.h"

#include <QCheckBox>
#include <QRadioButton>

#include "platform/screen.h"
#include "shell/activity.h"

namespace shell {

using platform::FontSpec;
using platform::setTwipsGeometry;
using platform::Twips;

namespace {

// The number, not the row's position in kFrames, is the key: it indexes Frame[] and is what
// dividers and bindings name as their frame. A null caption gives a frame with an empty title. The
// rect is in twips within the dialog.
struct FrameSpec {
    int number;  // FrameN
    const char* caption;
    platform::TRect rect;
    QColor colour;
};

// Defined above kFrames because objects at namespace scope are initialised in order of definition
// within a file, and kFrames copies these colours.
const QColor kBlue(0, 0, 0xFF), kBlack(0, 0, 0), kRed(0xFF, 0, 0);

// Frames in a column overlap slightly: Letters ends at 0 + 1605 while Colors starts at 1560, so
// they share 45 twips. Qt stacks a later sibling above an earlier one, so the order of the rows
// decides which frame's edge is seen there.
const FrameSpec kFrames[] = {
    {6, "Letters", {3000, 0, 3135, 1605}, kBlue},    {4, "Colors", {3000, 1560, 3135, 1380}, kBlack},
    {2, "Animals", {3000, 2880, 3135, 2175}, kRed},  {8, "Doodle", {3000, 5040, 3135, 615}, kBlue},
    {7, "Numbers", {6240, 0, 3135, 2055}, kRed},     {5, "Shapes", {6240, 2040, 3135, 1335}, kBlue},
    {3, "Sounds", {6240, 3360, 3135, 2295}, kBlack}, {9, "Peek-a-Boo", {0, 5640, 9375, 1050}, kRed},
    {1, nullptr, {360, 3240, 2175, 975}, kBlue},
};

// The yellow lines between a frame's groups: frame, then x1, y1, x2, y2 inside it.
struct Divider {
    int frame;
    Twips x1, y1, x2, y2;
};
// The lines are horizontal except the two of frame 9, which split it into columns at 3960 and
// 6480. The boxes of that frame have to fit between them: "Custom Pictures" ends at 1920 + 1980 =
// 3900, and "Show Names in Quiz" at 4080 + 2340 = 6420.
const Divider kDividers[] = {
    {6, 60, 1080, 3075, 1080}, {4, 60, 600, 3075, 600},   {2, 60, 1020, 3075, 1020}, {2, 60, 1440, 3075, 1440},
    {7, 60, 945, 3075, 945},   {7, 60, 1365, 3075, 1365}, {5, 60, 600, 3075, 600},   {3, 60, 1080, 3075, 1080},
    {3, 60, 1560, 3075, 1560}, {9, 3960, 180, 3960, 990}, {9, 6480, 180, 6480, 990},
};

// Slightly more than the 240 twips between stacked option buttons, so neighbours overlap by 15:
// the one at 240 ends at 495, the next begins at 480.
constexpr Twips kBoxHeight = 255;
// From a left edge of 120 it ends at 3060, inside the 3135 width of those frames.
constexpr Twips kColumn = 2940;  // a full-width box in the activity frames

}  // namespace

// Each row gives object name, frame, caption, left, top, width, the member it sets, and an index.
// An index of -1 makes a check box that stores 0 or 1; otherwise the row is an option button that
// stores its own index, so choosing optLetter1 puts 1 in letPicture. Rows sharing a member form
// one choice. The order of the rows is also the order of creation, which Qt takes as the default
// tab order.
const std::vector<OptionBinding>& optionBindings() {
    using S = SavedOptions;
    // Built once, on the first call, so the reference handed out stays valid and row numbers
    // captured by the click handlers keep their meaning.
    static const std::vector<OptionBinding> table = {
        {"optLetter0", 6, "Show Letters Only", 120, 240, kColumn, &S::letPicture, 0},
        {"optLetter1", 6, "Show Letters and Objects", 120, 480, kColumn, &S::letPicture, 1},
        {"optLetter2", 6, "Show Letters/Objects/Names", 120, 720, kColumn, &S::letPicture, 2},
        {"chkNumber", 7, "Show Objects", 105, 600, kColumn, &S::numShowObjects, -1},
        {"chkColor", 4, "Show Color Names", 120, 240, kColumn, &S::colShowNames, -1},
        {"chkShape", 5, "Show Shape Names", 120, 240, kColumn, &S::shaShowNames, -1},
        {"optAnimal0", 2, "Hear Animal Names Only", 120, 240, kColumn, &S::aniSound, 0},
        {"optAnimal1", 2, "Hear Animal Sounds Only", 120, 480, kColumn, &S::aniSound, 1},
        {"optAnimal2", 2, "Hear Names and Sounds", 120, 720, kColumn, &S::aniSound, 2},
        {"optSound0", 3, "Hear Object Names Only", 120, 240, kColumn, &S::souSound, 0},
        {"optSound1", 3, "Hear Object Sounds Only", 120, 480, kColumn, &S::souSound, 1},
        {"optSound2", 3, "Hear Names and Sounds", 120, 720, kColumn, &S::souSound, 2},
        {"chkLetQuiz", 6, "Show Letter in Quiz", 120, 1200, kColumn, &S::letShowQuiz, -1},
        {"chkNumQuiz", 7, "Show Number in Quiz", 120, 1440, kColumn, &S::numShowNumQuiz, -1},
        {"chkObjSay", 7, "Say Objects Name", 120, 1050, kColumn, &S::numSayObjects, -1},
        {"chkObjQuiz", 7, "Show Objects in Quiz", 120, 1680, kColumn, &S::numShowObjQuiz, -1},
        {"chkColQuiz", 4, "Show Color Name in Quiz", 120, 720, kColumn, &S::colShowQuiz, -1},
        {"chkShaQuiz", 5, "Show Shape Name in Quiz", 120, 720, kColumn, &S::shaShowQuiz, -1},
        {"chkAniQuiz0", 2, "Show Animal Names", 135, 1080, kColumn, &S::aniShowNames, -1},
        {"chkSouQuiz0", 3, "Show Object Names", 120, 1200, kColumn, &S::souShowNames, -1},
        {"chkAniQuiz1", 2, "Show Animal Name in Quiz", 120, 1560, kColumn, &S::aniShowQuiz, -1},
        {"chkSouQuiz1", 3, "Show Object Name in Quiz", 120, 1680, kColumn, &S::souShowQuiz, -1},
        {"chkDoodle", 8, "Say Typed Characters", 120, 240, kColumn, &S::doodSay, -1},
        {"chkPeekSay", 9, "Say Names in Quiz", 4080, 600, 2340, &S::peekSayQuiz, -1},
        {"chkPeek", 9, "Show Names", 120, 240, 1740, &S::peekShowNames, -1},
        {"chkPeekQuiz", 9, "Show Names in Quiz", 4080, 240, 2340, &S::peekShowQuiz, -1},
        {"chkAniShuffle", 2, "Shuffle Pictures in Quiz", 120, 1800, kColumn, &S::aniShuffle, -1},
        {"chkSouShuffle", 3, "Shuffle Pictures in Quiz", 120, 1920, kColumn, &S::souShuffle, -1},
        {"chkColShuffle", 4, "Shuffle Pictures in Quiz", 120, 960, kColumn, &S::colShuffle, -1},
        {"chkShaShuffle", 5, "Shuffle Pictures in Quiz", 105, 960, kColumn, &S::shaShuffle, -1},
        {"chkPeekHide", 9, "Hide Pictures in Quiz", 6600, 240, 2700, &S::peekHide, -1},
        {"chkPeekShuffle", 9, "Shuffle Pictures in Quiz", 6600, 600, 2700, &S::peekShuffle, -1},
        {"chkPeekUser", 9, "Custom Pictures", 1920, 240, 1980, &S::peekCustom, -1},
    };
    return table;
}

FrmOpt::FrmOpt() : platform::Dialog(kDesignWidth, kDesignHeight, kOptionsHelpTopic) {
    setObjectName(QStringLiteral("frmOpt"));
    setCaption(QStringLiteral("Plinkett - Options"));
    setBackColor(QColor(0xFFFFC0));
    createControls();
}

// The frames come first because the lines, boxes and labels take Frame[number] as their parent,
// and their coordinates are relative to it. A frame number used in the other tables must therefore
// have a row in kFrames.
void FrmOpt::createControls() {
    const QFont caption = platform::makeFont(FontSpec{QStringLiteral("Arial"), 9.75, true});
    const QFont text = platform::makeFont(FontSpec{QStringLiteral("Arial"), 9.75, false});
    for (const FrameSpec& f : kFrames) {
        auto* g = platform::makeFrame(this, QStringLiteral("Frame%1").arg(f.number),
                                      f.caption ? QString::fromLatin1(f.caption) : QString(), f.colour);
        g->setFont(caption);
        setTwipsGeometry(g, f.rect);
        Frame[f.number] = g;
    }
    for (const Divider& d : kDividers) {
        auto* l = new platform::LineShape(Frame[d.frame]);
        l->setColor(QColor(0xFFFF00));
        l->setLine(d.x1, d.y1, d.x2, d.y2);
    }

    const std::vector<OptionBinding>& table = optionBindings();
    for (int k = 0; k < int(table.size()); ++k) {
        const OptionBinding& b = table[k];
        // Option buttons with the same parent exclude one another in Qt, so the frame itself is
        // the group. A second set of choices in one frame would need a QButtonGroup to stay
        // independent.
        QAbstractButton* c = b.index < 0 ? static_cast<QAbstractButton*>(new QCheckBox(Frame[b.frame]))
                                         : new QRadioButton(Frame[b.frame]);
        c->setObjectName(QLatin1String(b.control));
        c->setText(QString::fromLatin1(b.caption));
        c->setFont(text);
        QPalette white = c->palette();
        white.setColor(QPalette::WindowText, Qt::white);
        c->setPalette(white);
        setTwipsGeometry(c, b.left, b.top, b.width, kBoxHeight);
        // The signal is clicked, not toggled: setChecked() in open() does not emit it, so loading
        // the settings never writes them back, and an option button cleared by its neighbour stays
        // silent. The row number is captured by value, since k moves on.
        connect(c, &QAbstractButton::clicked, this, [this, k] { controlClicked(k); });
        // Added once for every row, with none skipped; a missing entry would shift every later
        // control onto the wrong setting.
        bound.push_back(c);
    }
    // Must follow the loop, because control() reads bound at the matching row.
    chkPeekUser = control("chkPeekUser");

    cmdEditNames = new QPushButton(QStringLiteral("Pictures/Names"), Frame[9]);
    cmdEditNames->setObjectName(QStringLiteral("cmdEditNames"));
    cmdEditNames->setFont(text);
    setTwipsGeometry(cmdEditNames, 840, 600, 1815, 375);
    connect(cmdEditNames, &QPushButton::clicked, this, &FrmOpt::editNames);

    Label2 = new platform::Label(QStringLiteral("Largest Number"), Frame[7]);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setTransparent(true);
    Label2->setForeColor(Qt::white);
    Label2->setFont(FontSpec{QStringLiteral("Arial"), 9.75, false});
    setTwipsGeometry(Label2, 360, 285, 1500, 255);
    // The text here is only a starting value; open() replaces it with numLargest through
    // showLargest().
    lblMax = new platform::Label(QStringLiteral("20"), Frame[7]);
    lblMax->setObjectName(QStringLiteral("lblMax"));
    lblMax->setBackColor(Qt::white);
    lblMax->setForeColor(Qt::black);
    lblMax->setBorder(true);
    lblMax->setAlignment(Qt::AlignCenter);
    lblMax->setFont(FontSpec{QStringLiteral("Arial"), 12, true});
    setTwipsGeometry(lblMax, 1920, 210, 555, 375);
    SpinButton1 = new platform::SpinButton(Frame[7]);
    SpinButton1->setObjectName(QStringLiteral("SpinButton1"));
    setTwipsGeometry(SpinButton1, 2520, 210, 255, 375);
    connect(SpinButton1, &platform::SpinButton::spinUp, this, &FrmOpt::spinUp);
    connect(SpinButton1, &platform::SpinButton::spinDown, this, &FrmOpt::spinDown);

    // Frame 1 has no caption, so this wrapped label beside the button says what it opens.
    Label1 = new platform::Label(QStringLiteral("Sound Editor"), Frame[1]);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setTransparent(true);
    Label1->setForeColor(Qt::white);
    Label1->setFont(FontSpec{QStringLiteral("Arial"), 9.75, true});
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setTwipsGeometry(Label1, 120, 240, 1050, 615);
    cmdSound = platform::makeButton(Frame[1], "cmdSound", QStringLiteral(":/shell/icons/soundedit.svg"));
    setTwipsGeometry(cmdSound, 1200, 240, 855, 615);
    connect(cmdSound, &QAbstractButton::clicked, this, &FrmOpt::soundEditor);

    const QFont buttons = platform::makeFont(FontSpec{QStringLiteral("Arial"), 8.25, true});
    cmdHelp = new QPushButton(QStringLiteral("&Help"), this);
    cmdHelp->setObjectName(QStringLiteral("cmdHelp"));
    cmdHelp->setFont(buttons);
    setTwipsGeometry(cmdHelp, 360, 4320, 1095, 495);
    connect(cmdHelp, &QPushButton::clicked, this, &FrmOpt::help);
    cmdExit = new QPushButton(QStringLiteral("E&xit"), this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));
    cmdExit->setFont(buttons);
    setTwipsGeometry(cmdExit, 1560, 4320, 1095, 495);
    connect(cmdExit, &QPushButton::clicked, this, &FrmOpt::exit);

    Image1 = new platform::ImageBox(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPicture(platform::Picture::fromResource(QStringLiteral(":/shell/icons/logo.svg")));
    setTwipsGeometry(Image1, 120, 120, 2700, 3000);
}

// Finds the row by exact, case-sensitive name and returns the control at the same index, or
// nullptr for a name not in the table.
QAbstractButton* FrmOpt::control(const char* name) const {
    const std::vector<OptionBinding>& table = optionBindings();
    for (size_t k = 0; k < table.size(); ++k)
        if (qstrcmp(table[k].control, name) == 0) return bound[k];
    return nullptr;
}

void FrmOpt::open() {
    // The arrow pointer and the centring are the dialog's own. The option
    // state into the controls; an index outside 0..2 selects no option button.
    OptionState& o = options();
    const std::vector<OptionBinding>& table = optionBindings();
    for (size_t k = 0; k < table.size(); ++k) {
        const OptionBinding& b = table[k];
        const int v = o.*(b.field);
        // A check box is set both ways, since it may still show an earlier state. Only exactly 1
        // counts as ticked; another value shows as unticked and stays stored until the box is
        // clicked.
        if (b.index < 0)
            bound[k]->setChecked(v == 1);
        else if (v == b.index)
            bound[k]->setChecked(true);
    }
    showLargest();
    // The names can be edited only for the parent's own pictures.
    cmdEditNames->setEnabled(o.peekCustom == 1);
}

// Qt has already changed the button's state when clicked arrives, so isChecked() is the new value.
// An option button needs no such test: a click leaves it selected, and its index is stored.
void FrmOpt::controlClicked(int binding) {
    const OptionBinding& b = optionBindings()[size_t(binding)];
    OptionState& o = options();
    o.*(b.field) = b.index < 0 ? (bound[size_t(binding)]->isChecked() ? 1 : 0) : b.index;
    // The row is recognised by its member, not its position, so rows can move. The condition is
    // the one open() uses and must stay the same.
    if (b.field == &SavedOptions::peekCustom) cmdEditNames->setEnabled(o.peekCustom == 1);
}

void FrmOpt::showLargest() { lblMax->setText(QString::number(options().numLargest)); }

// The spin stops only at exactly 1 and exactly 20: a value from outside the
// range is shown as it is and stepped.
void FrmOpt::spinDown() {
    // A reference to the setting itself, so the step is stored before showLargest() reads it back.
    // From 2 it goes to 1, and the next press returns without a redraw.
    int& n = options().numLargest;
    if (n == 1) return;
    --n;
    showLargest();
    // Paints the new number at once rather than leaving it to a later paint event.
    lblMax->repaint();
}

void FrmOpt::spinUp() {
    int& n = options().numLargest;
    // Tested before the step, so 19 still goes to 20 and the next press changes nothing.
    if (n == 20) return;
    ++n;
    showLargest();
    lblMax->repaint();
}

void FrmOpt::editNames() {
    // Nothing opens in a program built without the Peek-a-Boo editor.
    openDialog(WindowId::PeekEditor, this);
}

// The returned dialog is not used: unlike the menu in openOptions(), this window neither hides
// itself behind what it opens nor waits for its exit.
void FrmOpt::soundEditor() { openDialog(WindowId::SoundEditor, this); }

}  // namespace shell
