// One QApplication for every test of a GUI test program, made before the first test and ended after the last.
#include <QApplication>

#include <gtest/gtest.h>

namespace {

class ApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override { m_application = new QApplication(m_argc, m_argv); }
    void TearDown() override {
        delete m_application;
        m_application = nullptr;
    }

private:
    int m_argc = 1;
    char m_name[16] = "coupla_tests";
    char* m_argv[2] = {m_name, nullptr};
    QApplication* m_application = nullptr;
};

[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

}  // namespace
