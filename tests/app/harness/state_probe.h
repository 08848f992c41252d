#pragma once
// Test access to the private operations of MyHomePageState.
#include "app/my_home_page_state.h"

namespace kestrova::test {

struct StateProbe {
    explicit StateProbe(MyHomePageState& s) : state(s) {}
    MyHomePageState& state;

    // A state update without a change: the screen rebuilds.
    void update() { state.setState([]() {}); }

    void loadUrl() { state.loadUrl(); }
    void loadUrlInternal(const QString& a, MyHomePageState::Done d = {}) { state.loadUrlInternal(a, std::move(d)); }
    void goBack(MyHomePageState::Done d = {}) { state.goBack(std::move(d)); }
    void saveTextToFile(bool saveAs = false, MyHomePageState::Done d = {}) { state.saveTextToFile(saveAs, std::move(d)); }
    void loadInitialFileContent(bool open = false, MyHomePageState::Done d = {})
    {
        state.loadInitialFileContent(open, std::move(d));
    }
    void updateFileContentDisplay(MyHomePageState::Done d = {}) { state.updateFileContentDisplay(std::move(d)); }
    // Takes `document` as the notes list, as if it had been loaded.
    void adoptDocument(const QString& document) { state.notesStore()->adoptDocument(document); }
    void removeDiv(const QString& id) { state.removeDiv(id); }

    // The encrypted notes file.
    using LoadStatus = MyHomePageState::LoadStatus;
    void saveNotes(const QString& path, std::function<void(bool ok, const QString& error)> done = {})
    {
        state.saveNotes(path, false, [done](const MyHomePageState::StorageOutcome& o) {
            if (done)
                done(o.ok, o.error);
        });
    }
    void loadNotes(const QString& path, std::function<void(LoadStatus, const QString& error)> done = {})
    {
        state.loadNotes(path, std::move(done));
    }
    void sendePost(const QString& id, const QString& status, MyHomePageState::Done d = {})
    {
        state.sendePost(id, status, std::move(d));
    }
};

} // namespace kestrova::test
