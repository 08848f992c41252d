// Saving and opening notes files.
#include "app/my_home_page_state.h"

namespace kestrova {

// Not built yet: the notes document and the encrypted storage arrive first.
void MyHomePageState::saveTextToFile(bool, Done done)
{
    if (done)
        done();
}

void MyHomePageState::loadInitialFileContent(bool, Done done)
{
    if (done)
        done();
}

void MyHomePageState::updateFileContentDisplay(Done done)
{
    Q_EMIT stateUpdated();
    if (done)
        done();
}

void MyHomePageState::parseHtmlContent()
{
}

} // namespace kestrova
