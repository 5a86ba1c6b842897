#include "core/MainDialog.h"

#include "core/ConfigFile.h"
#include "core/ModeWindows.h"
#include "core/SelectionNotice.h"
#include "platform/Disk.h"

namespace pavo {
namespace {

constexpr int kTemplateId = 102;
constexpr int kWindowIcon = 129;
constexpr int kConfigurationId = 1000;
constexpr int kBasicOperationId = 1001;
constexpr int kInterpolationId = 1002;
constexpr int kConfigurationIcon = 132;   // gears
constexpr int kBasicOperationIcon = 146;  // magnifying glass over a chart
constexpr int kInterpolationIcon = 130;   // cartoon figure
constexpr int kButtonIconSize = 32;
constexpr pf::Color kButtonShade = {55, 55, 255};

// Result codes with which a mode window asks for the next one.
constexpr int kResultNext = 1;
constexpr int kResultToInterp = 6;

// Marks a mode window as open for the length of its modal run.
class OpenMark {
public:
    explicit OpenMark(bool& open) : open_(open) { open_ = true; }
    ~OpenMark() { open_ = false; }
    OpenMark(const OpenMark&) = delete;
    OpenMark& operator=(const OpenMark&) = delete;

private:
    bool& open_;
};

}  // namespace

MainDialog::MainDialog(int moduleCount, MotionDriver& driver, ModeWindows* windows)
    : pf::Dialog(kTemplateId), windows_(windows), cardTable_(driver) {
    cardTable_.Build(moduleCount);  // builds nothing for a count that is not positive
}

MainDialog::~MainDialog() = default;

void MainDialog::GetModuleCount(int& count) const {
    count = cardTable_.GetModuleCount();
}

void MainDialog::ResetAxisSettings(uint32_t slot) {
    cardTable_.ResetAxisSettings(slot);
}

void MainDialog::GetAxisSettings(uint32_t slot, uint32_t axisMask, AxisSettings& out) const {
    cardTable_.GetAxisSettings(slot, axisMask, out);
}

void MainDialog::StoreAxisSettings(uint32_t slot, uint32_t axisMask, const AxisSettings& in) {
    cardTable_.StoreAxisSettings(slot, axisMask, in);
}

void MainDialog::GetMotionParams(uint32_t slot, uint32_t axisMask, MotionParams& out) const {
    cardTable_.GetMotionParams(slot, axisMask, out);
}

void MainDialog::StoreMotionParams(uint32_t slot, uint32_t axisMask, const MotionParams& in) {
    cardTable_.StoreMotionParams(slot, axisMask, in);
}

void MainDialog::GetInterpParams(uint32_t slot, InterpParams& out) const {
    cardTable_.GetInterpParams(slot, out);
}

void MainDialog::StoreInterpParams(uint32_t slot, const InterpParams& in) {
    cardTable_.StoreInterpParams(slot, in);
}

void MainDialog::SaveConfigFile(std::string_view path) {
    ConfigFile::Save(cardTable_, path);
}

void MainDialog::LoadConfigFile(std::string_view path) {
    ConfigFile::Load(cardTable_, path);
}

bool MainDialog::OnInitDialog() {
    pf::Dialog::OnInitDialog();
    SetWindowIcon(kWindowIcon);
    CenterWindow();

    struct ButtonLook {
        ShadeButton& button;
        int id;
        int icon;
    };
    const ButtonLook looks[] = {{interpButton_, kInterpolationId, kInterpolationIcon},
                                {basicOpButton_, kBasicOperationId, kBasicOperationIcon},
                                {configButton_, kConfigurationId, kConfigurationIcon}};
    for (const ButtonLook& look : looks) {
        look.button.SubclassDlgItem(look.id, *this);
        look.button.SetShade(4, 8, 20, 5, kButtonShade);
        look.button.SetIcon(look.icon, kButtonIconSize, kButtonIconSize);
    }

    if (pf::Disk::Exists(kDefaultConfigPath))
        LoadConfigFile(kDefaultConfigPath);

    const uint32_t id = SetTimer(kChainTimerId, kChainTimerMs);
    if (id != 0)
        timerId_ = id;
    return true;
}

void MainDialog::OnClicked(int id) {
    switch (id) {
        case kConfigurationId:
            OnConfiguration();
            break;
        case kBasicOperationId:
            OnBasicOperation();
            break;
        case kInterpolationId:
            OnInterpolation();
            break;
        default:
            pf::Dialog::OnClicked(id);
            break;
    }
}

void MainDialog::OnTimer(uint32_t timerId) {
    // A tick inside a mode window's run leaves any request for when that window has closed.
    if (!modeWindowOpen_) {
        if (gotoBasicOp_ == 1) {
            SendClick(kBasicOperationId);
        } else if (gotoInterp_ == 1) {
            SendClick(kInterpolationId);
        } else if (gotoConfig_ == 1) {
            SendClick(kConfigurationId);
        }
    }
    pf::Dialog::OnTimer(timerId);
}

void MainDialog::OnDestroy() {
    pf::Dialog::OnDestroy();
    if (timerId_ != UINT32_MAX) {
        KillTimer(timerId_);
        timerId_ = UINT32_MAX;
    }
}

// Opening a mode window, by its button or by a request, consumes every pending request: the
// user's own choice supersedes one made before it, so nothing opens by itself afterwards.
// Never opens one while another is open. Returns the window's result, or 0 when none ran.
int MainDialog::RunModeWindow(const std::function<int()>& run) {
    if (windows_ == nullptr || modeWindowOpen_)
        return 0;
    gotoBasicOp_ = gotoConfig_ = gotoInterp_ = 0;
    OpenMark mark(modeWindowOpen_);
    return run();
}

void MainDialog::OnConfiguration() {
    uint32_t slot = currentSlot_;
    uint32_t axis = currentAxis_;
    const int result = RunModeWindow([&] { return windows_->RunConfig(slot, axis); });
    currentSlot_ = slot;
    currentAxis_ = axis;
    SelectionNotice::Tell(*this);
    if (result == kResultNext)
        gotoBasicOp_ = 1;
    if (result == kResultToInterp)
        gotoInterp_ = 1;
}

void MainDialog::OnBasicOperation() {
    uint32_t slot = currentSlot_;
    uint32_t axis = currentAxis_;
    const int result = RunModeWindow([&] { return windows_->RunBasicOp(slot, axis); });
    currentSlot_ = slot;
    currentAxis_ = axis;
    SelectionNotice::Tell(*this);
    if (result == kResultNext)
        gotoConfig_ = 1;
}

void MainDialog::OnInterpolation() {
    uint32_t slot = currentSlot_;
    const int result = RunModeWindow([&] { return windows_->RunInterp(slot); });
    currentSlot_ = slot;  // the remembered axis survives a visit to this window
    SelectionNotice::Tell(*this);
    if (result == kResultNext)
        gotoConfig_ = 1;
}

}  // namespace pavo
