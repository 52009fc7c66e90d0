/*
 * Holds the single host session and records what the host puts out. Output lines go through Emit,
 * which appends them to the transcript and, if echo is on, prints them. Debug text arrives in
 * pieces and waits in debugPartial until a newline or FlushDebug completes it, so other writers
 * flush first to keep the order. ResetSession connects the debug, beep and alert hooks and must
 * run before their output can reach the transcript.
 */
#include "HostCore.hpp"

#include <cstdio>
#include <sstream>

#include "GSUtils.hpp"

namespace host {

Session& S()
{
    static Session session;
    return session;
}

const char* PrefixOf(OutputKind kind)
{
    switch (kind) {
        case OutputKind::Debug: return "debug: ";
        case OutputKind::Report: return "report: ";
        case OutputKind::Alert: return "alert: ";
        case OutputKind::Beep: return "beep";
        case OutputKind::Host: return "host: ";
        case OutputKind::Model: return "model: ";
    }
    return "";
}

void Emit(OutputKind kind, const std::string& text)
{
    // Stored without its prefix, so TranscriptText can return either prefixed lines or the bare
    // text of one kind.
    S().transcript.push_back({kind, text});
    if (S().echo) {
        std::fputs(PrefixOf(kind), stdout);
        std::fputs(text.c_str(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }
}

void FlushDebug()
{
    if (S().debugPartial.empty()) return;
    std::string rest;
    // The swap leaves the buffer empty before the line is emitted.
    rest.swap(S().debugPartial);
    Emit(OutputKind::Debug, rest);
}

namespace {

void DebugSink(const std::string& text)
{
    std::string& partial = S().debugPartial;
    partial += text;
    // Each pass cuts off one complete line. "a\nb\nc" emits "a" and "b" and keeps "c" for the next
    // call or flush.
    for (size_t nl; (nl = partial.find('\n')) != std::string::npos;) {
        const std::string line = partial.substr(0, nl);
        partial.erase(0, nl + 1);
        Emit(OutputKind::Debug, line);
    }
}

std::string Quote(const GS::UniString& s) { return "\"" + s.ToUtf8() + "\""; }

short AnswerAlert(const DGAlertRecord& a)
{
    // Button 1 is the answer when no answers are queued; queued ones are used up in order.
    short button = 1;
    if (!S().answers.empty()) {
        button = S().answers.front();
        S().answers.pop_front();
    }
    S().alerts.push_back(a);
    // With no small text and one button the line reads like "Report" "Done" [OK] -> 1.
    std::string text = Quote(a.title) + " " + Quote(a.largeText);
    if (!a.smallText.IsEmpty()) text += " " + Quote(a.smallText);
    text += " [" + a.button1.ToUtf8();
    if (!a.button2.IsEmpty()) text += "|" + a.button2.ToUtf8();
    if (!a.button3.IsEmpty()) text += "|" + a.button3.ToUtf8();
    text += "] -> " + std::to_string(button);
    FlushDebug();
    Emit(OutputKind::Alert, text);
    return button;
}

}  // namespace

void ResetSession(const std::string& language)
{
    Session& s = S();
    // The assignment below wipes the transcript, undo steps and queued answers alike; only echo is
    // carried over.
    const bool echo = s.echo;
    s = Session();
    s.echo = echo;
    s.language = language;
    s.model = Model::NewProject(language);
    // Palettes and armed faults live outside the session, so they need clearing separately.
    DGDriver_Reset();
    GSFault::Clear();
    DBSetSink(&DebugSink);
    GSSetBeepSink([] { Emit(OutputKind::Beep, ""); });
    DGDriver_SetAlertHandler(&AnswerAlert);
}

std::string TranscriptText()
{
    // Flushing may append to the transcript, so it has to happen before the loop walks it.
    FlushDebug();
    std::string out;
    for (const OutputLine& l : S().transcript) out += PrefixOf(l.kind) + l.text + "\n";
    return out;
}

std::string TranscriptText(OutputKind kind)
{
    FlushDebug();
    std::string out;
    for (const OutputLine& l : S().transcript)
        if (l.kind == kind) out += l.text + "\n";
    return out;
}

void ClearTranscript()
{
    // Flushed first so that a leftover partial line is dropped with the old transcript and does
    // not turn up in the next one.
    FlushDebug();
    S().transcript.clear();
    S().alerts.clear();
}

GSErrCode RequireCommandScope()
{
    return S().commandDepth > 0 ? NoError : APIERR_REFUSEDCMD;
}

bool Undo()
{
    Session& s = S();
    if (s.undoSteps.empty()) return false;
    // Copied out before the pop, which releases the step's hold on the saved model.
    s.model = *s.undoSteps.back().before;
    s.undoSteps.pop_back();
    return true;
}

}  // namespace host
