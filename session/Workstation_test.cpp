#include "session/Workstation.h"

#include <gtest/gtest.h>

#include <regex>
#include <vector>

namespace oxbrow {
namespace {

TEST(Workstation, SemaphoreNameTakesTheProgramFolderWithoutColonsSeparatorsOrBlanks) {
    const struct {
        const char* program;
        const char* name;
    } cases[] = {
        {"C:\\Program Files\\Survey\\Oxbrow.exe", "KivoscopeMobileSem_C-_ProgramFiles_Survey_"},
        {"C:\\Program Files\\Survey\\", "KivoscopeMobileSem_C-_ProgramFiles_Survey_"},
        {"/opt/field client/oxbrow", "KivoscopeMobileSem__opt_fieldclient_"},
        {"oxbrow", "KivoscopeMobileSem_"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetInstanceSemaphoreName(c.program), c.name) << c.program;
}

TEST(Workstation, GuidsAreBracedUpperCaseVersionFourAndDiffer) {
    const std::regex form("\\{[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}\\}");
    const std::string first = NewGUIDString();
    const std::string second = NewGUIDString();
    EXPECT_EQ(first.size(), 38u);
    EXPECT_TRUE(std::regex_match(first, form)) << first;
    EXPECT_TRUE(std::regex_match(second, form)) << second;
    EXPECT_NE(first, second);
}

TEST(Workstation, TouchKeyboardStartsOnlyInTouchMode) {
    std::vector<std::string> started;
    SetTouchKeyboardLauncher([&](const std::string& program) {
        started.push_back(program);
        return true;
    });
    EXPECT_FALSE(IsTouchKeyboardMode());
    ShowTouchKeyboard();
    EXPECT_TRUE(started.empty());
    SetTouchKeyboardMode(true);
    ShowTouchKeyboard();
    HideTouchKeyboard();
    EXPECT_TRUE(IsTouchKeyboardMode());
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0], "C:\\Program Files\\Common Files\\Microsoft Shared\\ink\\TabTip.exe");
    SetTouchKeyboardMode(false);
    SetTouchKeyboardLauncher(nullptr);
}

} // namespace
} // namespace oxbrow
