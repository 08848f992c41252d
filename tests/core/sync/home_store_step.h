#pragma once
// A store on a home's notes file, as the app has one: the settings its key
// text is made with, and one step of opening, changing and saving.
#include "sync_test_util.h"

#include "core/config/settings.h"
#include "core/store/notes_store.h"

#include <QObject>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <functional>

namespace kestrova::test {

inline Settings syncSettings()
{
    Settings s;
    s.keyTextPrefix = QStringLiteral("k7");
    s.keyTextSuffix = QStringLiteral("#Q");
    return s;
}

// Opens the home's file in a store, runs `step` on it and saves.
inline void change(const Home& home, const std::function<void(NotesStore&)>& step)
{
    NotesStore s(syncSettings());
    auto run = [&](const std::function<void(NotesStore::Done)>& start) {
        bool ended = false, ok = false;
        QObject context;
        QSignalSpy done(&context, &QObject::objectNameChanged);
        start([&](const NotesStore::Outcome& o) {
            ended = true;
            ok = o.ok;
            context.setObjectName(QStringLiteral("done"));
        });
        if (!ended)
            done.wait(20000);
        EXPECT_TRUE(ok);
    };
    run([&](auto done) { s.open(home.file(), done); });
    step(s);
    run([&](auto done) { s.save(done); });
}

} // namespace kestrova::test
