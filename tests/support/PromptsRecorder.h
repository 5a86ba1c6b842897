#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/Prompts.h"

namespace pavo {

// Stands in for the real prompts while it lives: records every message box (text and
// caption), counts beeps, and answers file dialogs from a queue (cancel when it is empty).
class PromptsRecorder : public pf::Prompts {
public:
    struct Message {
        std::string text;
        std::string caption;
    };

    PromptsRecorder();
    ~PromptsRecorder() override;
    PromptsRecorder(const PromptsRecorder&) = delete;
    PromptsRecorder& operator=(const PromptsRecorder&) = delete;

    void MessageBox(std::string_view text, std::string_view caption) override;
    void Beep() override;
    std::optional<std::string> FileOpen(const pf::FileOpenRequest& request) override;

    // The next file dialog returns `path`; std::nullopt makes it cancel.
    void QueueFileAnswer(std::optional<std::string> path);

    const std::vector<Message>& Messages() const { return messages_; }
    // Texts of the message boxes, in order.
    std::vector<std::string> Texts() const;
    int Beeps() const { return beeps_; }
    const std::vector<pf::FileOpenRequest>& FileRequests() const { return fileRequests_; }
    void Clear();

private:
    pf::Prompts* replaced_ = nullptr;
    std::vector<Message> messages_;
    int beeps_ = 0;
    std::deque<std::optional<std::string>> fileAnswers_;
    std::vector<pf::FileOpenRequest> fileRequests_;
};

}  // namespace pavo
