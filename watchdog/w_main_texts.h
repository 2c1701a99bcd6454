#pragma once
// Every text the main window shows its user, written once (UTF-8): the
// title, the labels, the row numerals, and the reasons its error boxes
// give. The boxes' own title lives with rt::error_box.
#include <array>

#include "watchdog/w_main_names.h"

namespace texts {

constexpr const char* kTitle = "Ostrevane V1.0";       // the window's title and st_2
constexpr const char* kProduct = "Ostrevane";          // st_1, the large heading
constexpr const char* kHiddenButton = "none";          // cb_111
constexpr const char* kOwnRestartGroup = u8"看门狗自身重启设置";  // gb_1
constexpr const char* kOwnRestartTimes = u8"    本看门狗的自身重新启动时间点，可以为空   ";  // st_11
constexpr const char* kLastOwnRestart = u8"     上次重启动时间      ";                    // st_12
constexpr const char* kSystemTime = u8"      系统时间     ";                               // st_13
constexpr const char* kInterval = u8"巡查间隔/分";                                         // st_9
constexpr const char* kIntervalHelp =
    u8"巡查间隔：最短5分钟，最长999分钟，检查任务列表里的程序是否在运行，如果没运行则立即启动";  // st_10
constexpr const char* kProgramsHeading = u8"    需要定时重新执行的程序：完整的路径程序名    ";  // st_8
constexpr const char* kRestartHeading = u8"       任务重新启动时间点：可为空      ";            // st_17
constexpr const char* kLastStartHeading = u8"     上次重启时间     ";                          // st_19

// Row n's numeral, beside its path field; [0] empty.
constexpr std::array<const char*, names::kPrograms + 1> kRowNumeral = {
    nullptr, u8"一", u8"二", u8"三", u8"四", u8"五", u8"六", u8"七", u8"八"};

}  // namespace texts

// The reasons of the error boxes.
constexpr const char* reason_not_time = u8"输入的数据非时间值";
constexpr const char* reason_bad_interval = u8"输入的间隔数据不在5-999之间";
constexpr const char* reason_not_read = u8"无法读取设置文件";
constexpr const char* reason_not_written = u8"无法写入设置文件";
