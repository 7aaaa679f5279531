#pragma once
// The Options window: the adult's page of every activity's display, sound and
// quiz options. Each box and option button writes its value into the option
// state at once; the settings file is written only when the program ends.
#include <QAbstractButton>
#include <QGroupBox>
#include <QPushButton>

#include <array>
#include <vector>

#include "platform/controls.h"
#include "platform/dialog.h"
#include "shell/options.h"

namespace shell {

// One check box or option button and the option value it is bound to.
struct OptionBinding {
    const char* control;  // the control's name ("chkLetQuiz"; "optLetter0" for optLetter(0))
    int frame;            // the frame it sits in (FrameN)
    const char* caption;
    platform::Twips left, top, width;  // inside the frame
    int SavedOptions::*field;
    int index;  // an option button's index in its group (the value it sets); -1 for a check box
};
// Every binding of the window, in the order Open copies them into the controls.
const std::vector<OptionBinding>& optionBindings();

class FrmOpt : public platform::Dialog {
    Q_OBJECT
public:
    static constexpr platform::Twips kDesignWidth = 9465;
    static constexpr platform::Twips kDesignHeight = 6660;
    FrmOpt();

    // A click on a bound control: its value into the option state.
    void controlClicked(int binding);
    void spinUp();
    void spinDown();
    void editNames();
    void soundEditor();

    // The controls bound to the option state, one per optionBindings() row.
    std::vector<QAbstractButton*> bound;
    QAbstractButton* control(const char* name) const;

    std::array<QGroupBox*, 10> Frame{};  // Frame1 .. Frame9
    QAbstractButton* chkPeekUser = nullptr;
    QPushButton* cmdEditNames = nullptr;
    platform::Label* Label1 = nullptr;
    platform::Button3D* cmdSound = nullptr;
    platform::Label* Label2 = nullptr;
    platform::Label* lblMax = nullptr;
    platform::SpinButton* SpinButton1 = nullptr;
    QPushButton* cmdHelp = nullptr;
    QPushButton* cmdExit = nullptr;
    platform::ImageBox* Image1 = nullptr;

protected:
    void open() override;

private:
    void createControls();
    void showLargest();
};

}  // namespace shell
