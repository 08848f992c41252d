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
    void parseHtmlContent() { state.parseHtmlContent(); }
};

} // namespace kestrova::test
