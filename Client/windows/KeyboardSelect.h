#pragma once
// The keyboard choice: physical or virtual (on-screen) keyboard, two mutually exclusive boxes.
namespace oxbrow {

inline constexpr const char* KeyboardSelectCaption = "Keyboard selection";
inline constexpr const char* KeyboardSelectQuestion =
    "Which keyboard do you prefer?\r\nThis setting can be changed at any time via the \"Options\" menu.";
inline constexpr const char* KeyboardSelectPhysical = "Physical keyboard (standard computer)";
inline constexpr const char* KeyboardSelectVirtual = "Virtual keyboard (tablet)";
inline constexpr const char* KeyboardSelectOK = "OK";

class TVirtKeybForm;

class IKeyboardSelectView {
public:
    virtual ~IKeyboardSelectView() = default;
    // Shows the window modally over the form's boxes; true when it was closed with OK.
    virtual bool ShowModal(TVirtKeybForm& form) = 0;
};

class TVirtKeybForm {
public:
    explicit TVirtKeybForm(IKeyboardSelectView& view) : view_(view) {}

    // Current choice: 0 physical, any other value virtual. True for the virtual keyboard.
    bool Execute(int currentChoice);

    // Checking one box unchecks the other, unchecking one checks the other.
    void SetPhysicalChecked(bool checked) { virtual_ = !checked; }
    void SetVirtualChecked(bool checked) { virtual_ = checked; }
    bool PhysicalChecked() const { return !virtual_; }
    bool VirtualChecked() const { return virtual_; }

private:
    IKeyboardSelectView& view_;
    bool virtual_ = false;
};

} // namespace oxbrow
