#pragma once
// The shared base of the board activities (Letters, Numbers, Shapes,
// Colors, Animals, Sounds, Peek-a-Boo).
//
// Every one of them is a full-screen window with a board of cells, a mode
// button (browse / quiz), an exit button and a repeat button, and they all
// ask and check quiz questions the same way. This class owns those common
// controls, the mode, the target, the uh-oh / ta-da sounds and the quiz
// protocol; an activity derives from it and supplies its table, its layout,
// its drawing and its own form of each operation.
//
// How to write an activity on it:
//   - Construct with its Setup (caption, help topic, back colour, its mode
//     field in shell::options(), board kind, number of cells N).
//   - Create its own controls in the constructor; connect every part of cell
//     p (the cell, its children, its name label) to choose(p).
//   - Implement loadItems() (read the sounds with shell::readWhole, calling
//     readQuizSounds() at the step where uh-oh and ta-da are read; fill the
//     item table; load pictures; a window of many sounds reads them in
//     loadSounds() instead, after it is shown), layout() (start with layoutFrame(), then
//     place everything from U and V; the panel and the three buttons too),
//     setQuestionVisible(), writeQuestion(), speakQuestion() and answer().
//   - Dealt boards derive from DealtBoard (dealtboard.h), which builds their
//     cells, labels, ring layout and quiz word and does drawCell(p),
//     shuffles() and the question from the item each cell shows.
//   - Fixed boards derive from FixedBoard (fixedboard.h), which builds,
//     lays out, places, shows and hides their big cell.
//   - Override an operation itself (open(), choose(), sayTarget(),
//     toggleMode(), deal()) only where the activity's steps differ.
//   - Steps every board builds alike are helpers below (the cells and their
//     parts, the panel's two buttons), and controls several boards share
//     are in board_parts.h; the layout formulas, the tables and the order of
//     each activity's steps stay in the activity.
//
// Every operation started by the child (a click, the repeat button, the mode
// button) runs to its end before the window may close: an Exit that arrives
// meanwhile (the window manager's close during a sound) is carried out as
// soon as the operation is over, so no step ever runs on a deleted window.
#include <QColor>
#include <QString>

#include <array>
#include <vector>

#include "platform/controls.h"
#include "platform/geometry.h"
#include "platform/picture.h"
#include "platform/sound.h"
#include "shell/activity.h"

namespace activities {

class PictureActivity : public shell::ActivityWindow {
    Q_OBJECT
public:
    enum class Board {
        Fixed,  // cell i always shows item i; a right answer shows the big cell
        Dealt   // cell p shows item order[p]; Deal reshuffles
    };

    struct Setup {
        QString caption;    // "Plinkett - ..."
        int helpTopic = 0;  // F1 opens the help file here
        QColor backColor;
        int* mode = nullptr;  // the activity's mode field in shell::options()
        Board board = Board::Dealt;
        int cells = 0;  // N: items on the board (a question asks for 1..N)
    };

    explicit PictureActivity(const Setup& setup);
    ~PictureActivity() override;

    // ---- Operations, each in the order of its steps.

    // Seed RND; loadItems(); layout(); cmdAsk shows imgAsk[mode]; show and
    // repaint; Deal (dealt boards); in quiz mode show the
    // question controls, new target and sayTarget(1), else hide them; the
    // finger pointer. loadSounds() runs once the window is on the screen, or
    // before the first sound the window plays, whichever comes first.
    void open() override;
    // Places every control for the screen. Start with layoutFrame().
    virtual void layout() = 0;
    // Dealt boards: order[1..N] := a random permutation, then drawCell(p) for
    // every cell.
    virtual void deal();
    // A click on cell p (or one of its parts): browse answer, or quiz check.
    virtual void choose(int p);
    // Writes the question (writeQuestion()), pauses d seconds, then speaks it
    // (speakQuestion()). d = 1 for a new question, 0 from the repeat button.
    virtual void sayTarget(double d);
    // Switches browse <-> quiz; entering quiz asks a new question.
    virtual void toggleMode();
    // Fixed boards: the enlarged copy of cell i.
    virtual void showBig(int i);
    // Unloads the window and shows the menu again; deferred while an
    // operation is still running.
    void exit() override;

    // ---- Quiz protocol pieces (used by the operations above).

    // target := int(RND * N) + 1. The same target may come twice in a row.
    void newTarget();
    // Praise, ta-da and the next question (see the protocol in choose()).
    virtual void rightAnswer(int p);
    // Uh-oh for a click on cell p that is not the target.
    virtual void wrongAnswer(int p);

    // ---- Common controls and state (names as the windows name them).

    platform::Panel3D* fraOptions = nullptr;  // holds cmdAsk and cmdExit
    platform::Button3D* cmdAsk = nullptr;     // Toggle mode
    platform::Button3D* cmdRepeat = nullptr;  // sayTarget(0); quiz mode only
    platform::Button3D* cmdExit = nullptr;    // Exit
    std::array<platform::Picture, 2> imgAsk;  // cmdAsk's picture: 0 browse, 1 quiz

    int& mode;               // 0 browse, 1 quiz; kept in the option state
    int target = 0;          // the item (fixed) or cell (dealt) asked for, 1..N
    std::vector<int> order;  // dealt boards: cell p shows item order[p]
    platform::SoundData uhoh, tada;
    platform::Twips U = 0, V = 0;  // the 40 x 25 grid units, set by layoutFrame()

    int cellCount() const { return N; }

protected:
    // ---- What each activity supplies.

    // Open's reading step: the item table and what the window shows (its
    // pictures); calls readQuizSounds() where "uhoh.wav" and "tada.wav" are
    // read, unless loadSounds() reads them.
    virtual void loadItems() = 0;
    // The sounds nothing on the screen needs, read once the window has been
    // shown (see open()): a window of many sounds is on the screen sooner.
    virtual void loadSounds() {}
    // Reads the sounds now if they have not been read yet: every operation
    // that plays calls it first, so no sound is ever missing.
    void soundsNeeded();
    // Shows (quiz) or hides (browse) the question display: in quiz mode only
    // when the activity's show-in-quiz option is on.
    virtual void setQuestionVisible(bool quiz) = 0;
    // Say target's first step: the written or drawn question, when its option
    // is on, repainted at once.
    virtual void writeQuestion() = 0;
    // Say target's last steps: the target's sound(s).
    virtual void speakQuestion() = 0;
    // Browse mode's answer to a click on cell p.
    virtual void answer(int p) = 0;
    // Dealt boards: cell p now shows item order[p].
    virtual void drawCell(int) {}
    // Dealt boards: the "Shuffle Pictures in Quiz" option.
    virtual bool shuffles() const { return false; }
    // Fixed boards: hides the big cell after an answer.
    virtual void hideBig() {}

    // ---- Helpers for the activities.

    // The window covers the screen; U and V from the client size; the three
    // buttons get their common size (3U x 2.5V), placed later by the activity.
    void layoutFrame();
    // Places one of the common buttons at (left, top) with its common size.
    void placeButton(platform::Button3D* b, double left, double top);
    // The mode and exit buttons side by side in a panel of 8U x 3V.
    void placePanelButtons();
    // Cell p of the board: a picture box "picHidden<p>" on the window, in
    // `back`, that chooses p when clicked.
    platform::PictureBox* makeCell(int p, const QColor& back);
    // Names a part of cell p (a picture box or label) "<name><p>" and makes a
    // click on it choose p.
    template <class Part>
    Part* cellPart(Part* w, const char* name, int p) {
        w->setObjectName(QString::fromLatin1(name) + QString::number(p));
        chooseOnClick(w, p);
        return w;
    }
    void readQuizSounds();
    // Open's steps before the window is shown: what it shows read, every
    // control placed.
    void setUp() override;
    // Calls choose(p) when w is clicked (picture boxes, labels, images).
    void chooseOnClick(platform::PictureBox* w, int p);
    void chooseOnClick(platform::Label* w, int p);
    void chooseOnClick(platform::ImageBox* w, int p);
    // A picture stored with the window that covers the whole board over the
    // back colour, keeping its shape: what does not fit is cut off. Its
    // shapes across the whole screen cost more to draw than a screen of pixels
    // to copy, so a copy over the back colour is made when the window is built
    // ahead (a screen of memory while it waits) and painted in its place.
    void setBackdrop(const QString& resourcePath);

    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    std::vector<platform::PictureCopyJob> ownCopyJobs() override;

    int N = 0;

private:
    void repeat();
    void showRepeat();

    Board board_;
    bool soundsRead_ = false;
    bool exited_ = false;
    platform::Picture backdrop_;
    platform::PictureCopy backdropCopy_;
};

}  // namespace activities
