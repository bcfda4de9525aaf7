/*
 * Tests RunSession: it installs hooks, shows the opening form, then repeatedly shows the form for
 * master.Step until no form applies, then shows a full or short result page and removes the hooks.
 * TScriptedForms logs each visit and runs a scripted action that moves the step as a real form
 * would, so the log string records the whole order of calls. The fixed clock makes logged step
 * times predictable. A program error ends the run after the hooks are removed.
 */
#include "app/Session.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>

#include "base/ProgramError.h"
#include "support/TestKit.h"

namespace {

class TFixedClock : public TClock {
 public:
  // These fields give the timestamp "2001.03.15 09:05:07" checked in the step log.
  TLocalTime Now() const override { return {2001, 3, 15, 9, 5, 7}; }
  std::uint32_t Ticks() const override { return 0; }
};

// Form doubles: each records its visit and runs a scripted action on the
// controller, as the real form would move the step.
class TScriptedForms : public TSessionForms {
 public:
  using TAction = std::function<void(TMaster&)>;

  void InstallHooks(TMaster& master) override {
    log += "hooks+ ";
    hooked = &master;
  }
  void RemoveHooks() override {
    log += "hooks- ";
    hooked = nullptr;
  }
  void ShowChoice(TMaster& m) override { Visit("choice", m); }
  void ShowRegistration(TMaster& m, std::int32_t kind) override {
    Visit("reg" + std::to_string(kind), m);
  }
  void ShowQuestionnaire(TMaster& m, int page) override { Visit("que" + std::to_string(page), m); }
  void ShowTest(TMaster& m) override { Visit("test", m); }
  void ShowResultPage(TMaster& m, bool full) override { Visit(full ? "res-full" : "res-short", m); }
  void ShowError(const std::string& message) override { log += "error(" + message + ") "; }

  std::map<std::string, TAction> actions;
  std::string log;
  TMaster* hooked = nullptr;

 private:
  // "(unhooked)" is logged when a form is shown without hooks on this master, so a log without it
  // shows every form ran between InstallHooks and RemoveHooks; the action runs after logging.
  void Visit(const std::string& name, TMaster& m) {
    log += name + " ";
    if (hooked != &m) log += "(unhooked) ";
    if (auto it = actions.find(name); it != actions.end()) it->second(m);
  }
};

class SessionTest : public ::testing::Test {
 protected:
  // The opening form: loads the bank values given and enters step.
  void OpenAt(std::int32_t step, std::int32_t formular = 0, std::int32_t question = 1) {
    // Replaces any earlier choice action; the protocol path lies in the temporary folder so saves
    // succeed.
    forms.actions["choice"] = [=, this](TMaster& m) {
      m.ProtFile = dir.File("005-017.p");
      m.Bank.Subject = 1;
      m.Bank.Formular = formular;
      m.Bank.Question = question;
      m.LogStep(kStepOver, step);
    };
  }
  // Logs a change from whatever the current step is, the way a finished form moves on.
  static TScriptedForms::TAction MoveTo(std::int32_t step) {
    return [step](TMaster& m) { m.LogStep(m.Step, step); };
  }

  TTempDir dir;
  TFixedClock clock;
  TScriptedForms forms;
};

}  // namespace

// With no choice action the step never leaves its start, so the loop shows no form and no result
// page.
TEST_F(SessionTest, LeavingTheOpeningFormEndsTheRunWithoutAResultPage) {
  RunSession(clock, forms);
  EXPECT_EQ(forms.log, "hooks+ choice hooks- ");
}

TEST_F(SessionTest, WholeSessionVisitsEveryStepInOrder) {
  OpenAt(kStepRegistration);
  forms.actions["reg0"] = MoveTo(kStepQuestion1);
  forms.actions["que1"] = MoveTo(kStepQuestion2);
  forms.actions["que2"] = MoveTo(kStepTest);
  forms.actions["test"] = MoveTo(kStepOver);
  RunSession(clock, forms);
  // Form kind 0 selects reg0 and the full result page, and questionnaire flag 1 asks both pages.
  EXPECT_EQ(forms.log, "hooks+ choice reg0 que1 que2 test res-full hooks- ");
}

TEST_F(SessionTest, FormKindChoosesTheRegistrationAndTheResultPage) {
  for (std::int32_t kind : {1, 2, 3}) {
    SCOPED_TRACE(kind);
    forms.log.clear();
    OpenAt(kStepRegistration, kind, 0);
    forms.actions["reg" + std::to_string(kind)] = MoveTo(kStepTest);
    forms.actions["test"] = MoveTo(kStepOver);
    RunSession(clock, forms);
    EXPECT_EQ(forms.log, "hooks+ choice reg" + std::to_string(kind) + " test res-short hooks- ");
    // Removes the protocol this run saved so the next kind opens without one.
    std::filesystem::remove(dir.File("005-017.p"));
  }
}

TEST_F(SessionTest, ExitOnARegistrationFormShowsTheResultPage) {
  OpenAt(kStepRegistration);
  // Setting Step directly, without LogStep, still ends the loop and leads to the result page.
  forms.actions["reg0"] = [](TMaster& m) { m.Step = kStepOver; };
  RunSession(clock, forms);
  EXPECT_EQ(forms.log, "hooks+ choice reg0 res-full hooks- ");
}

TEST_F(SessionTest, ResumedSessionEntersItsStoredStep) {
  OpenAt(kStepTest);
  forms.actions["test"] = MoveTo(kStepOver);
  RunSession(clock, forms);
  EXPECT_EQ(forms.log, "hooks+ choice test res-full hooks- ");
}

TEST_F(SessionTest, AFormThatKeepsTheStepIsShownAgain) {
  OpenAt(kStepQuestion1);
  int shown = 0;
  forms.actions["que1"] = [&shown](TMaster& m) {
    // The first two visits leave the step as it is, so the loop shows the same form again.
    if (++shown == 3) m.LogStep(m.Step, kStepOver);
  };
  RunSession(clock, forms);
  EXPECT_EQ(forms.log, "hooks+ choice que1 que1 que1 res-full hooks- ");
}

TEST_F(SessionTest, StepsWithoutAFormEndTheLoop) {
  struct Case {
    const char* what;
    std::int32_t step, formular, question;
    const char* log;
  };
  // Step codes with no form end the loop but still get a result page. Form kinds outside 0–3 get
  // the short one. Questionnaire flags 0 and 2 skip straight to the test.
  const Case cases[] = {
      {"unknown step code", 12, 0, 1, "hooks+ choice res-full hooks- "},
      {"negative step code", -31, 0, 1, "hooks+ choice res-full hooks- "},
      {"form kind 4", kStepRegistration, 4, 1, "hooks+ choice res-short hooks- "},
      {"form kind -1", kStepRegistration, -1, 1, "hooks+ choice res-short hooks- "},
      // No questionnaire asked for: the session moves on to the test.
      {"questionnaire flag 2", kStepQuestion1, 0, 2, "hooks+ choice test res-full hooks- "},
      {"questionnaire flag 0", kStepQuestion2, 0, 0, "hooks+ choice test res-full hooks- "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    forms.log.clear();
    OpenAt(c.step, c.formular, c.question);
    forms.actions["test"] = MoveTo(kStepOver);
    RunSession(clock, forms);
    EXPECT_EQ(forms.log, c.log);
    std::filesystem::remove(dir.File("005-017.p"));
  }
}

TEST_F(SessionTest, SkippedQuestionnaireIsLoggedAsAStepChange) {
  OpenAt(kStepQuestion1, 0, 2);
  TMemFile seen;
  // The store is copied inside the test form, after the skipped questionnaire was logged and
  // before the step moves on.
  forms.actions["test"] = [&seen](TMaster& m) {
    seen = m.Store;
    m.LogStep(m.Step, kStepOver);
  };
  RunSession(clock, forms);
  EXPECT_EQ(seen.ReadInteger("Info", "Step", 0), kStepTest);
  EXPECT_EQ(seen.ReadString("Step21", "Finish", ""), "2001.03.15 09:05:07");
}

TEST_F(SessionTest, ProgramErrorIsShownAndEndsTheRunWithHooksRemoved) {
  OpenAt(kStepRegistration);
  // The log shows the hooks removed before the error message and no result page shown.
  forms.actions["reg0"] = [](TMaster&) { throw EProgramError("Сбой формы"); };
  RunSession(clock, forms);
  EXPECT_EQ(forms.log, "hooks+ choice reg0 hooks- error(Сбой формы) ");
}

TEST_F(SessionTest, FailedSaveOnTheWayToTheTestIsShown) {
  OpenAt(kStepQuestion1, 0, 0);
  // Overrides the action OpenAt set. It saves once with a valid path, then points ProtFile into a
  // missing folder, so the save on the way to the test fails and its error names that path.
  forms.actions["choice"] = [this](TMaster& m) {
    m.ProtFile = dir.File("005-017.p");
    m.LogStep(kStepOver, kStepQuestion1);
    m.ProtFile = dir.File("gone/005-017.p");
  };
  RunSession(clock, forms);
  EXPECT_EQ(forms.log, "hooks+ choice hooks- error(Не удалось сохранить файл:\n" +
                           dir.File("gone/005-017.p") + ") ");
}
