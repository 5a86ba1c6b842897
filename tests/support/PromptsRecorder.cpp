/*
 * Installs itself as the platform's prompts and keeps what would have been shown to the user.
 * Message boxes and beeps are only recorded, while a file dialog also takes its answer from the
 * front of a queue that the test fills beforehand.
 */
#include "support/PromptsRecorder.h"

namespace pavo {

PromptsRecorder::PromptsRecorder() : replaced_(pf::InstalledPrompts()) {
    pf::SetPrompts(this);
}

// Puts back what was installed before, so recorders may nest.
PromptsRecorder::~PromptsRecorder() {
    // Nested recorders must be destroyed in reverse order, or a pointer to a destroyed one could
    // be installed again.
    pf::SetPrompts(replaced_);
}

void PromptsRecorder::MessageBox(std::string_view text, std::string_view caption) {
    messages_.push_back({std::string(text), std::string(caption)});
}

void PromptsRecorder::Beep() {
    ++beeps_;
}

std::optional<std::string> PromptsRecorder::FileOpen(const pf::FileOpenRequest& request) {
    fileRequests_.push_back(request);
    // An empty queue cancels the dialog, but the request has been recorded by then.
    if (fileAnswers_.empty()) {
        return std::nullopt;
    }
    std::optional<std::string> answer = std::move(fileAnswers_.front());
    fileAnswers_.pop_front();
    return answer;
}

void PromptsRecorder::QueueFileAnswer(std::optional<std::string> path) {
    fileAnswers_.push_back(std::move(path));
}

std::vector<std::string> PromptsRecorder::Texts() const {
    std::vector<std::string> texts;
    for (const Message& m : messages_) {
        texts.push_back(m.text);
    }
    return texts;
}

// Drops unused file answers too; the recorder stays installed.
void PromptsRecorder::Clear() {
    messages_.clear();
    beeps_ = 0;
    fileAnswers_.clear();
    fileRequests_.clear();
}

}  // namespace pavo
