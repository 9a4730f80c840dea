#pragma once

namespace busaddr {

class ControllerView;

// The search (F2) and the list (F3). They share one running flag: a press of either
// key while one of them runs asks it to stop, and never starts a second loop inside it.
class ControllerSearch {
public:
    explicit ControllerSearch(ControllerView& view) : m_view(view) {}

    // Probes upward from meAdrK until a controller answers, then reads its identity.
    void search();
    // Probes every address from meBegSpis to meEndSpis and lists the controllers found.
    void list();
    // The loop ends after its next unanswered probe.
    void requestStop() { SearchRunning = false; }
    bool loopActive() const { return m_loopActive; }
    // A double click on a list row: that controller's address into meAdrK; an empty row
    // leaves meAdrK as it is.
    void takeListedAddress();

    bool SearchRunning = false;

private:
    // The common start of both keys; true when a loop is to run.
    bool start();
    // Waits after an unanswered probe; true when a stop was asked for meanwhile.
    bool stopRequested();

    ControllerView& m_view;
    bool m_loopActive = false;
};

} // namespace busaddr
