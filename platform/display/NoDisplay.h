// Making a Qt application object where there is no display: Qt ends the
// program with abort() and a few lines of its own. NoDisplayGuard, alive
// while the application object is made, says it in one line on standard
// error instead and ends the program with status 1.
//
//   NoDisplayGuard guard("qpx3host");
//   QApplication app(argc, argv);
//   guard.release();
#pragma once

class NoDisplayGuard {
public:
    // [GUI thread] Catches Qt's fatal message and holds back its platform
    // warnings until release().
    explicit NoDisplayGuard(const char* program);
    // Gives Qt's messages back to the handler there was, with the warnings
    // held back, once the application object is made.
    void release();
    ~NoDisplayGuard() { release(); }

    NoDisplayGuard(const NoDisplayGuard&) = delete;
    NoDisplayGuard& operator=(const NoDisplayGuard&) = delete;

private:
    bool active_ = false;
};
