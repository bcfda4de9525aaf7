#include "Choice.h"

#include <QCollator>
#include <cstdio>
#include <optional>

#include "app/Opening.h"
#include "base/ProgramError.h"
#include "storage/Catalogue.h"
#include "storage/FileIo.h"
#include "storage/Header.h"
#include "storage/Protocol.h"
#include "storage/ShareCall.h"
#include "ui/InputFence.h"
#include "ui/KeyFilter.h"
#include "ui/ReadIntField.h"
#include "ui/Style.h"

namespace {

// Paths are UTF-8 in the program on every system (see storage/FileIo.h).
std::string LocalPath(const QString& path) { return path.toUtf8().toStdString(); }

QString FromLocal(const std::string& name) { return QString::fromStdString(name); }

}  // namespace

TFM_Choice::TFM_Choice(TMaster& master, TMessages& messages, TPlatform& platform,
                       const QString& programDir, const QString& workDir, QWidget* parent)
    : TStepForm(master, messages, parent),
      platform_(platform),
      programDir_(programDir),
      workDir_(workDir) {
  BuildLayout();
  FillTestList();
  AskFolder();
}

void TFM_Choice::BuildLayout() {
  setWindowTitle(QString::fromUtf8("Сеанс"));
  SetClientSize(310, 183);
  auto* panel = new TPanel(this, QRect(9, 9, 292, 130), TPanel::Bevel::Raised, TPanel::Bevel::None,
                           "PL_User");
  AddLabel(panel, "ST_Test", QString::fromUtf8("Тест"), QRect(11, 15, 60, 13), kNavy);
  CB_Test = AddList(panel, "CB_Test", QRect(76, 12, 205, 19), {});
  AddLabel(panel, "ST_Pass", QString::fromUtf8("Пароль"), QRect(11, 44, 60, 13), kNavy);
  ET_Pass = AddEdit(panel, "ET_Pass", QRect(76, 41, 81, 19), 9);
  ET_Pass->setEchoMode(QLineEdit::Password);
  ET_Pass->setStyleSheet("lineedit-password-character: 35;");  // "#"
  AddLabel(panel, "ST_Host", QString::fromUtf8("Пункт тестирования (от 001 до 999)"),
           QRect(11, 73, 226, 13), kNavy);
  ET_Host = AddEdit(panel, "ET_Host", QRect(243, 70, 38, 19), 3);
  AddLabel(panel, "ST_User", QString::fromUtf8("Номер участника (от 001 до 999)"),
           QRect(11, 102, 226, 13), kNavy);
  ET_User = AddEdit(panel, "ET_User", QRect(243, 99, 38, 19), 3);
  for (QLineEdit* edit : {ET_Pass, ET_Host, ET_User})
    AttachKeyFilter(edit, TKeyFilterKind::NumberKeyPress, messages_);
  AddSessionRow(149, 141);
  PL_Seans->hide();  // the session has no number yet
  CB_Test->setFocus();
}

void TFM_Choice::FillTestList() {
  // Each entry shows the name without its ending and keeps the file's own
  // name, whatever the ending's capitals, to open it by.
  QList<QPair<QString, QString>> tests;
  for (const std::string& file : ListTestFiles(LocalPath(programDir_)))
    tests.append({FromLocal(TestName(file)), FromLocal(file)});
  QCollator collator;
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  std::sort(tests.begin(), tests.end(),
            [&](const auto& a, const auto& b) { return collator.compare(a.first, b.first) < 0; });
  for (const auto& [name, file] : tests) CB_Test->addItem(name, file);
  CB_Test->setCurrentIndex(tests.size() == 1 ? 0 : -1);
}

// The protocols folder is asked once, within the bound, for its file system
// (remembered for the session's saves) and for the protocols it holds; one
// that does not answer gives way to the station's own copies of them.
void TFM_Choice::AskFolder() {
  struct TFolder {
    std::string Identity;
    std::vector<std::string> Protocols;
  };
  const std::optional<TFolder> folder = CallWithin<TFolder>(
      master_.ShareBound(), [files = master_.Files, path = LocalPath(workDir_)] {
        return TFolder{files->Identity(path), ProtocolNames(files->List(path))};
      });
  master_.FolderIdentity = folder ? folder->Identity : std::string();
  const TProposal p = ::ProposeNumbers(folder ? folder->Protocols
                                              : (master_.Copies.Enabled()
                                                     ? ListProtocolNames(master_.Copies.Folder())
                                                     : std::vector<std::string>()));
  ET_Host->setText(QString::asprintf("%.3d", p.Host));
  ET_User->setText(QString::asprintf("%.3d", p.User));
}

void TFM_Choice::LoadBank() {
  if (CB_Test->currentIndex() < 0) Fail(CB_Test, QString::fromUtf8("Необходимо выбрать тест."));
  master_.BankFile = LocalPath(programDir_ + "/" + CB_Test->currentData().toString());
  std::int32_t password = 0;
  if (!TryParseInteger(ET_Pass->text().toStdString(), password)) password = 0;
  if (!master_.Bank.Load(master_.BankFile, password))
    Fail(CB_Test, QString::fromUtf8("Не удалось открыть тест:\n") + FromLocal(master_.BankFile));
  if (master_.Bank.Subject == 0) Fail(ET_Pass, QString::fromUtf8("Неправильный пароль."));
}

// The protocol of these numbers, new or resumed; false when the
// participant does not resume it. Raises the program's error when the
// protocols folder does not answer or the file cannot be made or read.
bool TFM_Choice::OpenProtocol(bool& created) {
  const TOpening opening = ChooseProtocol(master_, master_.ShareBound());
  const std::string& path = master_.ProtFile;
  switch (opening.Kind) {
    case TOpeningKind::kNoAnswer:
      throw EProgramError(NoAnswerMessage(LocalPath(workDir_)));
    case TOpeningKind::kCannotCreate:
    case TOpeningKind::kCannotRead:
      throw EProgramError("Не удалось открыть файл:\n" + path);
    case TOpeningKind::kNew:
      RecordNewSession(master_, platform_);
      created = true;
      return true;
    case TOpeningKind::kResume:
      break;
  }
  if (!UnpackProtocol(master_.Store, opening.Packed, ProtocolKey))
    throw EProgramError("Не удалось открыть файл:\n" + path);
  const std::string mismatch = CheckResumption(master_);
  if (!mismatch.empty()) throw EProgramError(mismatch);
  return messages_.AskQuestion(QString::fromStdString(ResumeQuestion(master_))) == kResultYes;
}

void TFM_Choice::BN_AcceptClick() {
  LoadBank();
  master_.Host = ReadIntField(ET_Host, 1, 999);
  master_.User = ReadIntField(ET_User, 1, 999);
  master_.ProtFile = ProtocolPath(LocalPath(workDir_), master_.Host, master_.User);
  bool created = false;
  const bool open = OpenProtocol(created);
  // What was clicked or typed while the protocols folder was asked was
  // meant for this form, not for the next.
  DropWaitingInput();
  if (!open) return;
  StartSaves(master_);
  try {
    master_.LogStep(kStepOver,
                    master_.Store.ReadInteger(sec::kInfo, key::kStep, kStepRegistration));
  } catch (const EProgramError&) {
    // An empty file made above would bar these numbers for good: while it
    // holds nothing it goes, and the next attempt starts anew. One that got
    // its content is a protocol and stays.
    if (created) RemoveEmptyProtocol(master_);
    master_.Saves.reset();
    throw;
  }
  SetModalResult(1);
}

void TFM_Choice::BN_CancelClick() { SetModalResult(2); }
