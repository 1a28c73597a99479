#pragma once

#include <memory>
#include <string>

#include "app/check_command.h"
#include "inspect/module_list.h"
#include "ui/form.h"
#include "ui/menu.h"
#include "ui/open_dialog.h"
#include "ui/string_grid.h"
#include "ui/window.h"

namespace talmod {

// 1 German (the default), 2 English; every text choice takes German for 1 and English for any
// other value.
extern int LanguageCode;

inline constexpr int kGridColumns = 8;

// The main window. The controls and menu items are public so that the language texts and the
// settings can reach every caption; the members below read and set the rest.
class TForm1 : public ui::Form, public CheckHost {
  public:
    static constexpr const char* kClassName = "TForm1";
    static constexpr const char* kDesignerCaption = "QMR - TALMOD - Programm V1.2";

    TForm1();
    ~TForm1() override;

    // Creates the window and its controls with the designer values and runs FormCreate; the
    // window stays hidden until Show.
    void Create();

    // Event handlers.
    void FormCreate();
    void SearchFileButtonClick();
    void StartButtonClick();
    void PrintButtonClick();
    void CopyToClipboard();
    void InfoButtonClick();
    void ProgrammEnde();
    void WaitForAnswerClick();
    void FormResize();
    bool FormCloseQuery();
    void FormClose();
    void FormDblClick();

    // Row 0 of Tabelle; the language texts set them at window creation.
    void SetHeading(int column, const std::string& heading);
    std::string Heading(int column) const;

    std::string WindowCaption() const { return Text(); }
    void SetWindowCaption(const std::string& caption) { SetText(caption); }
    std::string ProgramText() const { return Text1.Text(); }
    void SetProgramText(const std::string& text) { Text1.SetText(text); }
    void SetLanguageCode(int code) { talmod::LanguageCode = code; }
    void SetExtendedSearch(bool checked) { WaitForAnswer->SetChecked(checked); }

    // The outer geometry of the window as it stands (maximised: the maximised one).
    int WindowHeight() const;
    int WindowWidth() const;
    int WindowTop() const;
    int WindowLeft() const;
    void SetWindowHeight(int height);
    void SetWindowWidth(int width);
    void SetWindowTop(int top);
    void SetWindowLeft(int left);
    // All four at once: one move of the window.
    void SetWindowBounds(int left, int top, int width, int height) { MoveWindowTo(left, top, width, height); }
    bool IsMinimizedOrMaximized() const;
    // Back to the normal state, so that the geometry above is that of the normal window.
    void RestoreNormalState();

    int ColumnWidth(int column) const { return Tabelle.ColWidth(column); }
    void SetColumnWidth(int column, int width) { Tabelle.SetColWidth(column, width); }

    ModuleList* List() { return list_.get(); }
    const CheckCommand& Command() const { return command_; }

    // CheckHost.
    int LanguageCode() override { return talmod::LanguageCode; }
    std::string ProgramName() override { return Text1.Text(); }
    std::string StartButtonCaption() override { return StartButton.Text(); }
    void SetStartButtonCaption(const std::string& caption) override { StartButton.SetText(caption); }
    void EnableFileMenu(bool enabled) override { Datei1->SetEnabled(enabled); }
    void EnableSearchButton(bool enabled) override { SearchFileButton.SetEnabled(enabled); }
    void EnablePrintAndCopy() override;
    void SetHourglass(bool hourglass) override;
    bool ExtendedSearch() override { return WaitForAnswer->Checked(); }
    void EnableMainWindow(bool enabled) override { SetEnabled(enabled); }
    void FocusMainWindow() override { FocusForm(); }
    void FillResultGrid(ModuleList& list) override;
    void ShowMessageBox(const std::string& text, const std::string& caption, unsigned flags) override;
    int MessageBoxNoOwner(const std::string& text, const std::string& caption, unsigned flags) override;
    void ProcessMessages() override;
    bool FileExists(const std::string& path) override;
    FileKind ReadFileKind(const std::string& path) override;
    std::string FullPathOf(const std::string& path) override;
    bool FindRunningProcess(const std::string& path) override;
    void SetCurrentDirectory(const std::string& dir) override;
    StartResult StartProgram(const std::string& path, int showMode) override;
    void WaitUntilReady(uintptr_t started, FileKind kind) override;
    ProgramEnd StartedProgramEnd(uintptr_t started) override;
    void ReleaseStarted(uintptr_t started) override;
    WalkReport WalkModules(const std::string& path, ModuleList& list) override;
    std::string SystemMessage(uint32_t code, bool ntStatus) override;

    // CB_SETDROPPEDWIDTH for Text1's list, once it is filled.
    void FitDropDownWidth();

    // Controls, in tab order (Label1 sits right before Text1, whose access key it carries).
    ui::StringGrid Tabelle;
    ui::Button SearchFileButton;
    ui::Button StartButton;
    ui::Button PrintButton;
    ui::Button InfoButton;
    ui::Label Label1;
    ui::ComboBox Text1;
    ui::OpenDialog CMDialog;

    ui::MainMenu MainMenu;
    ui::MenuItem* Datei1 = nullptr;
    ui::MenuItem* Durchsuchen1 = nullptr;
    ui::MenuItem* Drucken1 = nullptr;
    ui::MenuItem* CopyClip = nullptr;
    ui::MenuItem* VersionsCheck1 = nullptr;
    ui::MenuItem* Programmbeenden1 = nullptr;
    ui::MenuItem* Option1 = nullptr;
    ui::MenuItem* WaitForAnswer = nullptr;
    ui::MenuItem* Info1 = nullptr;

    // Shows the window, which paints it at once, puts that first paint on the screen and only
    // then fills the drop-down list with the running programs (creation step 6, when the steps
    // before it went through). Nothing can reach the window in between, so the list is full
    // before anyone can open it or ask for it, yet the window shows without waiting for the
    // process list.
    void Show(int showCommand);

  protected:
    bool OnCloseQuery() override { return FormCloseQuery(); }
    void OnClose() override { FormClose(); }
    void OnResize() override { FormResize(); }
    void OnDblClick() override { FormDblClick(); }

  private:
    void FillProgramList();
    bool programListPending_ = false;

    void BuildMenu();
    void CreateControls();
    void MoveWindowTo(int left, int top, int width, int height);

    ui::Font windowFont_;
    ui::Font controlFont_;
    std::unique_ptr<ModuleList> list_;
    CheckCommand command_;
};

// The main window while it exists (the output commands and the about dialog reach Tabelle,
// Text1 and the window handle through it); null before and after.
TForm1* Form1();

}  // namespace talmod
