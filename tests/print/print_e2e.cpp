// Printing from the real program: its Print button and its Drucken1 menu item, onto the test
// printer, with the PDFs read back through the Linux tools (Wine starts Unix programs).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "app/ids.h"
#include "tests/driver/driver.h"
#include "tests/driver/edition.h"

namespace talmod::e2e {
namespace {

struct UnixResult {
    int rc = -1;
    std::string out;
};

std::string ReadFile(const std::string& dosPath) {
    std::ifstream in(dosPath, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs a shell script on the Linux side with the printing helpers loaded. Wine does not hand
// back a Unix program's exit code, so the script writes it into a file.
UnixResult RunUnix(const std::string& script) {
    static int counter = 0;
    char base[96];
    std::snprintf(base, sizeof base, "/tmp/talmod-print-e2e-%lu-%d", GetCurrentProcessId(), ++counter);
    const std::string out = std::string(base) + ".out";
    const std::string rc = std::string(base) + ".rc";
    const std::string full =
        "export PATH=/usr/sbin:/usr/bin:/sbin:/bin; work=$(mktemp -d); . '" PRINT_TESTS_DIR
        "/../../scripts/printer.sh'; . '" PRINT_TESTS_DIR "/pdf_helpers.sh'; { " +
        script + "; } >" + out + " 2>&1; echo $? >" + rc + "; rm -rf \\\"$work\\\"";
    std::string command = "Z:\\bin\\bash -c \"" + full + "\"";
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    UnixResult result;
    // Under load Wine now and then fails a start with ERROR_INTERNAL_ERROR before the new
    // process runs; a second start then succeeds.
    bool started = false;
    for (int attempt = 0; attempt < 3 && !started; ++attempt) {
        started = CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi) != FALSE;
        if (!started && GetLastError() != ERROR_INTERNAL_ERROR) {
            break;
        }
        if (!started) {
            Sleep(200);
        }
    }
    if (!started) {
        result.out = "the shell did not start: error " + std::to_string(GetLastError());
        return result;
    }
    // The script's own waits have deadlines; this one only guards against a hang.
    WaitForSingleObject(pi.hProcess, 180000);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    WaitFor([&] { return !ReadFile(DosPath(rc)).empty(); });
    result.rc = std::atoi(ReadFile(DosPath(rc)).c_str());
    result.out = ReadFile(DosPath(out));
    DeleteFileA(DosPath(out).c_str());
    DeleteFileA(DosPath(rc).c_str());
    return result;
}

std::vector<std::string> NonEmptyLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.find_first_not_of(" \t\r") != std::string::npos) {
            lines.push_back(line);
        }
    }
    return lines;
}

// The words of a line, single spaces between them. pdftotext reads the font's hyphen as a
// soft hyphen.
std::string Words(std::string line) {
    for (size_t at; (at = line.find("\xC2\xAD")) != std::string::npos;) {
        line.replace(at, 2, "-");
    }
    std::istringstream in(line);
    std::string word, words;
    while (in >> word) {
        words += (words.empty() ? "" : " ") + word;
    }
    return words;
}

// Remembers the PDFs there are, so that the next ones can be told apart.
class PdfWatch {
  public:
    PdfWatch() {
        char name[96];
        std::snprintf(name, sizeof name, "/tmp/talmod-print-e2e-%lu-before", GetCurrentProcessId());
        before_ = name;
        Mark();
    }
    void Mark() { RunUnix("pdfs >" + before_); }
    // The path of the next complete PDF, empty when none comes.
    std::string Next() {
        UnixResult r = RunUnix("wait_new_pdfs " + before_ + " 1 >$work/new && head -n 1 $work/new");
        Mark();
        std::vector<std::string> lines = NonEmptyLines(r.out);
        why_ = "exit status " + std::to_string(r.rc) + ", output '" + r.out + "'";
        return r.rc == 0 && !lines.empty() ? lines[0] : "";
    }
    // What the last Next() that found none was told.
    const std::string& Why() const { return why_; }

  private:
    std::string before_;
    std::string why_;
};

std::string PdfText(const std::string& pdf) {
    return RunUnix("text_of '" + pdf + "'").out;
}

bool Landscape(const std::string& pdf) {
    return RunUnix("landscape_pages '" + pdf + "'").rc == 0;
}

void WriteLanguage(int languageCode, const std::string& program) {
    DeleteFileA(IniPath().c_str());
    std::ofstream(IniPath(), std::ios::binary)
        << "[Init]\r\nProgramm=" << program << "\r\nLanguage=" << languageCode << "\r\n";
}

// pdftotext writes UTF-8.
const char kGermanTitle[] = "Benutzte Module f\xC3\xBCr ";
const char kGermanHeadings[] = "Name Produktname Filename File Ver. Gr\xC3\xB6sse Datum Zeit Check";
const char kEnglishHeadings[] = "Name Productname Filename Filever. Size Date Time Check";

std::string Utf8(const std::string& ansi) {
    std::string out;
    for (unsigned char c : ansi) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// The suite's test printer, with its queue back if a run killed half-way left it removed.
class TestPrinter : public ::testing::Environment {
  public:
    void SetUp() override {
        UnixResult r = RunUnix("talmod_cups_running && talmod_add_pdf_queue");
        ASSERT_EQ(r.rc, 0) << "no test printer (scripts/printer.sh, talmod_start_printer): " << r.out;
    }
};
const auto* const kTestPrinter = ::testing::AddGlobalTestEnvironment(new TestPrinter);

TEST(PrintE2E, Drucken1BeforeAnyCheckPrintsTitleHeadingsAndOneEmptyLine) {
    WriteLanguage(1, "C:\\Programme\\Werkzeug\\app.exe");
    Talmod::Options options;
    options.deleteIni = false;
    Talmod app(options);
    ASSERT_TRUE(app.Start());
    ASSERT_FALSE(app.Enabled(ids::kPrintButton)) << "the button waits for a check";
    PdfWatch pdfs;
    ASSERT_TRUE(app.ChooseMenu(ids::kDrucken1));
    const std::string pdf = pdfs.Next();
    ASSERT_FALSE(pdf.empty()) << "no PDF: " << pdfs.Why();
    const std::vector<std::string> lines = NonEmptyLines(PdfText(pdf));
    ASSERT_EQ(lines.size(), 2u) << PdfText(pdf);
    EXPECT_EQ(Words(lines[0]), Words(kGermanTitle + Utf8(app.ProgramName())));
    EXPECT_EQ(Words(lines[1]), kGermanHeadings);
    EXPECT_TRUE(Landscape(pdf));
    EXPECT_FALSE(app.Boxes().size()) << "no error box";
}

struct LanguageCase {
    int languageCode;
    const char* printCaption;
    const char* title;
    const char* headings;
};

class PrintAfterCheck : public ::testing::TestWithParam<LanguageCase> {};

TEST_P(PrintAfterCheck, EveryRowOnceInTheGridsOrderAndLandscapeEachTime) {
    const LanguageCase& c = GetParam();
    WriteLanguage(c.languageCode, "");
    Talmod::Options options;
    options.deleteIni = false;
    Talmod app(options);
    const std::string program = FixtureDir() + "\\gui_sample.exe";
    app.KillOnExit(program);
    ASSERT_TRUE(app.Start());
    ASSERT_EQ(app.Caption(ids::kPrintButton), c.printCaption) << "the language of TALMOD.INI";
    const auto end = app.Check(program);
    ASSERT_FALSE(end.box) << end.box->text;
    ASSERT_TRUE(end.finished);
    const auto rows = app.GridRows();
    ASSERT_GT(rows.size(), 3u);

    PdfWatch pdfs;
    for (int print = 1; print <= 2; ++print) {
        SCOPED_TRACE(print == 1 ? "PrintButton" : "Drucken1, a second print");
        ASSERT_TRUE(print == 1 ? app.PressButton(ids::kPrintButton) : app.ChooseMenu(ids::kDrucken1));
        const std::string pdf = pdfs.Next();
        ASSERT_FALSE(pdf.empty()) << "no PDF: " << pdfs.Why();
        EXPECT_TRUE(Landscape(pdf));
        const std::vector<std::string> lines = NonEmptyLines(PdfText(pdf));
        ASSERT_GE(lines.size(), rows.size() + 1);
        EXPECT_EQ(Words(lines[0]), Words(c.title + Utf8(program)));
        EXPECT_EQ(Words(lines[1]), c.headings);
        // Every grid row once, in the grid's order: its name starts a printed line.
        size_t at = 2;
        for (size_t r = 1; r < rows.size(); ++r) {
            const std::string name = Utf8(rows[r][0]);
            while (at < lines.size() && Words(lines[at]).rfind(name + " ", 0) != 0) {
                ++at;
            }
            ASSERT_LT(at, lines.size()) << "row " << r << " (" << name << ") missing or out of order";
            ++at;
        }
    }
    // Landscape was the program's own setting for its jobs, never the printer's default.
    UnixResult own = RunUnix("lpoptions -p PDF -l | grep -i orient || true; lpoptions -p PDF");
    EXPECT_EQ(own.out.find("landscape"), std::string::npos) << own.out;
    EXPECT_EQ(own.out.find("orientation-requested=4"), std::string::npos) << own.out;
}

INSTANTIATE_TEST_SUITE_P(Languages,
                         PrintAfterCheck,
                         ::testing::Values(LanguageCase{1, "D&rucken", kGermanTitle, kGermanHeadings},
                                           LanguageCase{2, "P&rint", "Modules in use by ",
                                                        kEnglishHeadings}));

// Wine takes the printers from CUPS when a program starts, so the printer goes first.
TEST(PrintE2E, NoDefaultPrinterShowsTheErrorAndTheProgramGoesOn) {
    ASSERT_EQ(RunUnix("lpadmin -x PDF").rc, 0);
    struct Restore {
        ~Restore() { RunUnix("talmod_add_pdf_queue"); }
    } restore;
    Talmod app;
    ASSERT_TRUE(app.Start());

    ASSERT_TRUE(app.ChooseMenu(ids::kDrucken1));
    const auto box = app.WaitBox();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text, "There is no default printer currently selected.");
    EXPECT_EQ(box->caption, kApplicationTitle);
    ASSERT_TRUE(app.Answer(*box));

    // The program goes on: the about dialog opens and closes, and printing again ends in the
    // same box rather than in a document left open.
    ASSERT_TRUE(app.PressButton(ids::kInfoButton));
    HWND about = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        about = FindWindowA("TVerInfo", nullptr);
        return about && IsWindowVisible(about);
    }));
    EXPECT_FALSE(app.MainEnabled()) << "the about dialog is modal";
    PostMessageA(about, WM_SYSCOMMAND, SC_CLOSE, 0);
    ASSERT_TRUE(WaitFor([&] { return app.MainEnabled(); }));

    ASSERT_TRUE(app.ChooseMenu(ids::kDrucken1));
    const auto again = app.WaitBox();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->text, "There is no default printer currently selected.");
    ASSERT_TRUE(app.Answer(*again));
    EXPECT_TRUE(app.Running());
}

// Wine keeps the printers it found at the program's start: a queue that goes away later makes
// the job fail instead. The box shows the platform's message, and once the queue is back the
// next print comes out, so nothing of the failed job was left open.
TEST(PrintE2E, PrinterGoneWhileRunningFailsThePrintAndTheNextOneWorks) {
    Talmod app;
    ASSERT_TRUE(app.Start());
    ASSERT_EQ(RunUnix("lpadmin -x PDF").rc, 0);
    struct Restore {
        ~Restore() { RunUnix("talmod_add_pdf_queue"); }
    } restore;

    ASSERT_TRUE(app.ChooseMenu(ids::kDrucken1));
    const auto box = app.WaitBox();
    ASSERT_TRUE(box);
    const std::string messages[] = {"There is no default printer currently selected.",
                                    "Operation not supported on selected printer.",
                                    "Printer selected is not valid."};
    EXPECT_NE(std::find(std::begin(messages), std::end(messages), box->text), std::end(messages))
        << box->text;
    EXPECT_EQ(box->caption, kApplicationTitle);
    ASSERT_TRUE(app.Answer(*box));

    ASSERT_EQ(RunUnix("talmod_add_pdf_queue").rc, 0);
    PdfWatch pdfs;
    ASSERT_TRUE(app.ChooseMenu(ids::kDrucken1));
    const std::string pdf = pdfs.Next();
    EXPECT_FALSE(pdf.empty()) << "no PDF after the printer came back: " << pdfs.Why();
    EXPECT_TRUE(app.Boxes().empty());
    if (!pdf.empty()) {
        EXPECT_TRUE(Landscape(pdf));
    }
}

}  // namespace
}  // namespace talmod::e2e
