// The running program with a version dialog to drive. While DialogBoxParamA
// runs, the test acts from the idle hook: each time the modal loop has
// nothing left to do, the next step of the script runs with the open
// dialog. A dialog still open when the script is spent is a failure, and is
// ended with kStuck so that the test goes on.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "common/resource.h"
#include "shell/versiondlg.h"
#include "support/program_fixture.h"

namespace support {

constexpr INT_PTR kStuck = 77;

using Step = std::function<void(HWND dialog)>;

// What the dialog procedure saw, recorded by RecordingProc around the
// program's own VersionDlgProc.
struct Seen {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
inline std::vector<Seen> g_seen;

inline INT_PTR CALLBACK RecordingProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
    g_seen.push_back(Seen{message, wParam, lParam});
    return VersionDlgProc(hDlg, message, wParam, lParam);
}

inline bool SawCommand(WORD id) {
    for (const Seen& s : g_seen)
        if (s.message == WM_COMMAND && LOWORD(s.wParam) == id) return true;
    return false;
}

inline bool SawMessage(UINT message) {
    for (const Seen& s : g_seen)
        if (s.message == message) return true;
    return false;
}

class DialogTest : public ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        ASSERT_EQ(StartApp(), 1);
        Run();
        g_seen.clear();
    }
    void TearDown() override {
        port::testing::SetIdleHook(nullptr);
        ProgramTest::TearDown();
    }

    // Installs the script; it runs as the dialog's loop goes idle.
    void Script(std::vector<Step> steps) {
        steps_ = std::move(steps);
        next_ = 0;
        port::testing::SetIdleHook([this] {
            HWND dialog = port::testing::OpenDialog();
            if (next_ < steps_.size()) {
                steps_[next_++](dialog);
                return;
            }
            ADD_FAILURE() << "the dialog is still open after " << steps_.size() << " steps";
            // Something must come for the loop to look again.
            if (dialog != nullptr) EndDialog(dialog, kStuck);
            PostMessageA(nullptr, WM_NULL, 0, 0);
        });
    }
    size_t StepsRun() const { return next_; }

    // The version dialog as the program opens it, with a procedure of the
    // caller's choice; the hook is taken away after it.
    INT_PTR OpenVersionDialog(DLGPROC proc = RecordingProc, LPARAM param = 0) {
        INT_PTR result =
            DialogBoxParamA(g_hInst, MAKEINTRESOURCEA(IDD_VERSION), g_hWnd, proc, param);
        port::testing::SetIdleHook(nullptr);
        Run();  // what the dialog's input left queued goes to the clock
        return result;
    }

    static port::testing::DialogControlInfo Control(HWND dialog, int id) {
        for (const auto& c : port::testing::DialogControls(dialog))
            if (c.id == id) return c;
        ADD_FAILURE() << "no control " << id;
        return {};
    }

    static void Press(UINT vk) {
        port::testing::KeyDown(vk);
        port::testing::KeyUp(vk);
    }

  private:
    std::vector<Step> steps_;
    size_t next_ = 0;
};

}  // namespace support
