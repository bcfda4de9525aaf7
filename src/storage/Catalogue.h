#pragma once
// Names of the sections and keys of the session protocol and of a test bank's
// header, in one place. Names are case-insensitive in the files; these are
// the spellings the program writes.

#include <cstdint>
#include <string>

namespace sec {
inline constexpr char kInfo[] = "Info";
inline constexpr char kBank[] = "Bank";
inline constexpr char kTest[] = "Test";
inline constexpr char kFormular[] = "Formular";
inline constexpr char kQuestion[] = "Question";
inline constexpr char kResult[] = "Result";
}  // namespace sec

namespace key {
// "Info"
inline constexpr char kVersion[] = "Version";
inline constexpr char kWindows[] = "Windows";
inline constexpr char kMemSize[] = "MemSize";
inline constexpr char kInpMode[] = "InpMode";
inline constexpr char kDesktop[] = "Desktop";
inline constexpr char kTestDev[] = "TestDev";
inline constexpr char kProtDev[] = "ProtDev";
inline constexpr char kHost[] = "Host";
inline constexpr char kUser[] = "User";
inline constexpr char kStep[] = "Step";
inline constexpr char kClip[] = "Clip";
inline constexpr char kTime[] = "Time";
// "Bank"
inline constexpr char kSubject[] = "Subject";
inline constexpr char kComment[] = "Comment";
inline constexpr char kCounter[] = "Counter";
// "Test"
inline constexpr char kPassWord[] = "PassWord";
inline constexpr char kFormular[] = "Formular";
inline constexpr char kQuestion[] = "Question";
inline constexpr char kDirector[] = "Director";
inline constexpr char kExchange[] = "Exchange";
inline constexpr char kProgress[] = "Progress";
inline constexpr char kMaxiTime[] = "MaxiTime";
inline constexpr char kMiniTask[] = "MiniTask";
inline constexpr char kStdError[] = "StdError";
inline constexpr char kRawScore[] = "RawScore";
inline constexpr char kFinScore[] = "FinScore";
// "Task_%.3d" of a bank
inline constexpr char kChoice[] = "Choice";
inline constexpr char kWeight[] = "Weight";
inline constexpr char kNumber[] = "Number";
// "Ques_%.3d_%.3d" of a bank
inline constexpr char kSortID[] = "SortID";
inline constexpr char kTypeID[] = "TypeID";
inline constexpr char kAnswer[] = "Answer";
inline constexpr char kParam0[] = "Param0";
inline constexpr char kParam1[] = "Param1";
inline constexpr char kParam2[] = "Param2";
inline constexpr char kParam3[] = "Param3";
inline constexpr char kOffset[] = "Offset";
inline constexpr char kLength[] = "Length";
// Step sections
inline constexpr char kAccess[] = "Access";
inline constexpr char kLaunch[] = "Launch";
inline constexpr char kFinish[] = "Finish";
// "Clip_%.3d" of the protocol
inline constexpr char kMark[] = "Mark";
inline constexpr char kBall[] = "Ball";
inline constexpr char kStdE[] = "StdE";
inline constexpr char kResp[] = "Resp";
inline constexpr char kTask[] = "Task";
inline constexpr char kQues[] = "Ques";
inline constexpr char kComp[] = "Comp";
inline constexpr char kOurB[] = "OurB";
inline constexpr char kTopB[] = "TopB";
inline constexpr char kMaxB[] = "MaxB";
// "Formular"
inline constexpr char kFio[] = "Fio";
// "Result"
inline constexpr char kVisa[] = "Visa";
inline constexpr char kInfo[] = "Info";
}  // namespace key

// The protocol's "Info"/"Version".
inline constexpr std::int32_t kProtocolVersion = 10;

// "Step%.2d": the section of a step code (Step00, Step11, ...).
std::string StepSection(std::int32_t step);
// "Clip_%.3d": the section of a test window position.
std::string ClipSection(std::int32_t position);
// "Task_%.3d" and "Ques_%.3d_%.3d" of a bank's header.
std::string TaskSection(std::int32_t task);
std::string QuesSection(std::int32_t task, std::int32_t variant);
