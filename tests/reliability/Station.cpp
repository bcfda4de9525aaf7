// A station in a child process, for the reliability tests: it runs one form
// of the program offscreen on files the test prepared and prints what
// happened as "key=value" lines on its standard output (newlines in values
// as a backslash and n), so that the test can kill it at any moment or
// measure its memory.
//
//   station walk BANK PROTOCOL
//     Resumes the protocol when it exists (as the opening form does), opens
//     the test window and answers every task with the walk's response
//     (WalkPlan.h), pressing "Далее" after each. After every "Далее" that
//     returned it prints next=K for the position K it left; finished=1 at
//     the end of the test.
//   station page BANK PASSWORD CLIP FOLDER [ACTION...]
//     Loads the bank, starts a protocol in FOLDER, opens the test window on
//     position CLIP and prints the page. Actions: next (press "Далее"),
//     remove (delete the bank file), cut:N (cut the bank file to N bytes).
//   station open PROGRAMDIR NAME PASSWORD WORKDIR
//     The opening form: chooses the test NAME, types the password, station
//     5, participant 17 and presses the accept button.
//   station result PROTOCOL
//     The full result page on the protocol: its caption and figures.

#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <cstdio>
#include <memory>

#include "ReliabilityKit.h"
#include "WalkAnswer.h"
#include "WalkPlan.h"
#include "app/Master.h"
#include "base/ProgramError.h"
#include "forms/Choice.h"
#include "forms/Leader.h"
#include "forms/Result.h"
#include "platform/fake/FakePlatform.h"
#include "storage/Catalogue.h"
#include "storage/Protocol.h"
#include "support/FormKit.h"

namespace {

void Print(std::string_view key, std::string_view value) {
  WriteOut(STDOUT_FILENO, std::string(key) + "=" + EscapeValue(value) + "\n");
}

void PrintQ(std::string_view key, const QString& value) { Print(key, value.toStdString()); }

void PrintShown(const TScriptedMessages& messages) {
  for (const QString& text : messages.shown) PrintQ("shown", text);
}

void PrintPage(const QDialog& form, const TMaster& master) {
  Print("clip", std::to_string(master.Clip));
  PrintQ("title", form.windowTitle());
  const auto* picture = form.findChild<QLabel*>("IM_Task");
  Print("picture", picture->pixmap().isNull() ? std::string("none")
                                              : std::to_string(picture->width()) + "x" +
                                                    std::to_string(picture->height()));
  const char* control = "none";
  if (form.findChild<QWidget*>("RB_Answ")->isVisible()) control = "options";
  if (form.findChild<QWidget*>("CB_Answ")->isVisible()) control = "boxes";
  if (form.findChild<QWidget*>("ET_Answ")->isVisible()) control = "free";
  Print("control", control);
  Print("result", std::to_string(form.result()));
}

int Walk(const std::string& bank, const std::string& protocol) {
  TFakePlatform platform;
  TScriptedMessages messages;
  TMaster master(platform);
  master.BankFile = bank;
  master.ProtFile = protocol;
  master.Host = kWalkHost;
  master.User = kWalkUser;
  if (!master.Bank.Load(bank, kWalkPassword)) return 3;
  if (::access(protocol.c_str(), F_OK) == 0 && !master.LoadProtocol()) {
    Print("error", "the protocol did not load");
    return 4;
  }
  try {
    master.LogStep(kStepOver, kStepTest);
    TFM_Leader form(master, messages);
    form.show();
    while (!form.Finished()) {
      const std::int32_t k = master.Clip;
      if (k > 0) GiveWalkResponse(form, *master.Ques, k);
      const QString error = ClickFor(&form, "BN_Jump");
      if (!error.isEmpty()) {
        PrintQ("error", error);
        return 5;
      }
      if (k > 0) Print("next", std::to_string(k));
    }
  } catch (const EProgramError& e) {
    Print("error", e.what());
    return 6;
  }
  Print("finished", "1");
  return 0;
}

int Page(int argc, char** argv) {
  const std::string bank = argv[2];
  TFakePlatform platform;
  TScriptedMessages messages;
  TMaster master(platform);
  master.BankFile = bank;
  const bool loaded = master.Bank.Load(bank, std::atoi(argv[3]));
  Print("load", loaded ? "1" : "0");
  if (!loaded) return 0;
  master.Host = kWalkHost;
  master.User = kWalkUser;
  master.ProtFile = ProtocolPath(argv[5], master.Host, master.User);
  master.LogStep(kStepOver, kStepTest);
  master.Store.WriteInteger(sec::kInfo, key::kClip, std::atoi(argv[4]));
  std::unique_ptr<TFM_Leader> form;
  try {
    form = std::make_unique<TFM_Leader>(master, messages);
  } catch (const EProgramError& e) {
    Print("built", "0");
    Print("error", e.what());
    return 0;
  }
  Print("built", "1");
  form->show();
  PrintPage(*form, master);
  for (int i = 6; i < argc; ++i) {
    const std::string action = argv[i];
    if (action == "next") {
      PrintQ("error", ClickFor(form.get(), "BN_Jump"));
      PrintPage(*form, master);
    } else if (action == "remove") {
      ::unlink(bank.c_str());
    } else if (action.rfind("cut:", 0) == 0) {
      if (::truncate(bank.c_str(), std::atol(action.c_str() + 4)) != 0) return 7;
    }
  }
  PrintShown(messages);
  return 0;
}

int Open(char** argv) {
  TFakePlatform platform;
  TScriptedMessages messages;
  TMaster master(platform);
  TFM_Choice form(master, messages, platform, QString::fromUtf8(argv[2]),
                  QString::fromUtf8(argv[5]));
  auto* list = form.findChild<QComboBox*>("CB_Test");
  const int index = list->findText(QString::fromUtf8(argv[3]));
  Print("listed", index >= 0 ? "1" : "0");
  list->setCurrentIndex(index);
  form.findChild<QLineEdit*>("ET_Pass")->setText(QString::fromUtf8(argv[4]));
  form.findChild<QLineEdit*>("ET_Host")->setText("5");
  form.findChild<QLineEdit*>("ET_User")->setText("17");
  PrintQ("error", ClickFor(&form, "BN_Accept"));
  Print("step", std::to_string(master.Step));
  PrintShown(messages);
  return 0;
}

int Result(const std::string& protocol) {
  TFakePlatform platform;
  TScriptedMessages messages;
  TMaster master(platform);
  master.ProtFile = protocol;
  std::unique_ptr<TFM_Res000> page;
  try {
    page = std::make_unique<TFM_Res000>(master, messages);
  } catch (const EProgramError& e) {
    Print("built", "0");
    Print("error", e.what());
    return 0;
  }
  Print("built", "1");
  PrintQ("title", page->windowTitle());
  for (const char* memo : {"MO_Clip", "MO_Time", "MO_Mark", "MO_Ball"})
    PrintQ(memo, page->findChild<QPlainTextEdit*>(memo)->toPlainText());
  PrintQ("session", page->findChild<TPanel*>("PL_Output")->Caption());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "walk" && argc == 4) return Walk(argv[2], argv[3]);
  if (mode == "page" && argc >= 6) return Page(argc, argv);
  if (mode == "open" && argc == 6) return Open(argv);
  if (mode == "result" && argc == 3) return Result(argv[2]);
  std::fprintf(stderr, "usage: station walk|page|open|result ... (see Station.cpp)\n");
  return 2;
}
