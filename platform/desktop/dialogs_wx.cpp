// The choosers and message boxes, as the desktop's own dialogs. They get no owner window and no
// title, filter or start folder of the program's own: the toolkit's defaults stand.

#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>

#include "platform/desktop/dialogs.h"

namespace sorrelin::platform {

namespace {

class NativeDialogs : public Dialogs {
public:
    std::optional<std::string> chooseFile() override {
        wxFileDialog dialog(nullptr, wxASCII_STR(wxFileSelectorPromptStr), wxString(), wxString(),
                            wxASCII_STR(wxFileSelectorDefaultWildcardStr),
                            wxFD_OPEN | wxFD_FILE_MUST_EXIST);
        if (dialog.ShowModal() != wxID_OK) return std::nullopt;
        return dialog.GetPath().utf8_string();
    }

    std::optional<std::string> chooseFolder() override {
        wxDirDialog dialog(nullptr);
        if (dialog.ShowModal() != wxID_OK) return std::nullopt;
        return dialog.GetPath().utf8_string();
    }

    void showInformation(const std::string& title, const std::string& text) override {
        show(title, text, wxICON_INFORMATION);
    }

    void showError(const std::string& title, const std::string& text) override {
        show(title, text, wxICON_ERROR);
    }

private:
    static void show(const std::string& title, const std::string& text, long icon) {
        wxMessageDialog box(nullptr, wxString::FromUTF8(text), wxString::FromUTF8(title),
                            wxOK | icon);
        box.ShowModal();
    }
};

}  // namespace

std::unique_ptr<Dialogs> makeNativeDialogs() { return std::make_unique<NativeDialogs>(); }

}  // namespace sorrelin::platform
