#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "monkey/LoadAnswers.h"

namespace pf {
class Dialog;
}

namespace pavo {

class MainDialog;
class MotionDriver;
class ManualClock;
class PromptsRecorder;

// A user with no plan: seeded random clicks, keystrokes, combo and tree picks, Enter,
// Escape and the close box, across the start window and the mode windows, with virtual time
// passing between them. After every event it checks the invariants of every open window and
// of the card table, and the message boxes shown. Stops at the first problem.
class Monkey {
public:
    Monkey(MotionDriver& driver, PromptsRecorder& prompts, ManualClock& clock,
           const LoadAnswers& answers, uint32_t seed);

    // Runs the program (again each time its start window is closed) for `events` events or
    // until a problem is found.
    void Run(int events);

    const std::vector<std::string>& Problems() const { return problems_; }
    // The last events made, one a line, oldest first.
    std::string Trail() const;

    int Events() const { return events_; }
    // How often each thing happened: "open Basic Operation", "chained", "load foreign",
    // "finish Interpolation" ...
    const std::map<std::string, int>& Counts() const { return counts_; }

private:
    enum class Kind { Start, Config, BasicOp, Interp, Other };

    // Makes the next modal run that starts be driven by the monkey.
    void Arm();
    void Drive(pf::Dialog& d);
    void StartWindowEvent(MainDialog& d);
    void ModeWindowEvent(pf::Dialog& d, Kind kind);
    bool Click(pf::Dialog& d, Kind kind);
    bool Type(pf::Dialog& d);
    bool ClearEdit(pf::Dialog& d);
    bool PickCombo(pf::Dialog& d);
    bool PickTree(pf::Dialog& d);
    void Leave(pf::Dialog& d, Kind kind);
    void Pass(uint64_t ms);
    uint64_t ShortPause();

    void Check();
    void Note(std::string event);
    bool Done() const { return events_ >= budget_ || !problems_.empty(); }
    // One of `ids` at random; kNoId when there is none.
    int PickId(const std::vector<int>& ids);
    int Below(int n) { return static_cast<int>(rng_() % static_cast<unsigned>(n)); }
    static Kind KindOf(const pf::Dialog& d);
    static const char* Name(Kind kind);

    MotionDriver& driver_;
    PromptsRecorder& prompts_;
    ManualClock& clock_;
    const LoadAnswers& answers_;
    std::mt19937 rng_;

    int budget_ = 0;
    int events_ = 0;
    bool armed_ = false;
    bool draining_ = false;
    bool startWindowTicking_ = false;  // virtual time passing with the start window on top
    std::vector<pf::Dialog*> open_;    // the windows open, the start window first
    size_t messagesSeen_ = 0;
    size_t fileAnswersQueued_ = 0;
    std::string lastPanes_;
    std::deque<std::string> trail_;
    std::vector<std::string> problems_;
    std::map<std::string, int> counts_;
};

}  // namespace pavo
