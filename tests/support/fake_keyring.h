#pragma once
// A keyring in memory for tests; it can be made to not answer.
#include "core/config/keyring.h"

#include <QMap>
#include <QStringList>

namespace kestrova::test {

class FakeKeyring : public Keyring {
public:
    bool answers = true;           // false: every call is unavailable
    QMap<QString, QString> secrets;
    QStringList asked;             // names read, in order

    Read read(const QString& name) override
    {
        asked << name;
        if (!answers)
            return {};
        if (!secrets.contains(name))
            return {Status::notFound, {}};
        return {Status::found, secrets.value(name)};
    }
    bool write(const QString& name, const QString& value) override
    {
        if (!answers)
            return false;
        secrets.insert(name, value);
        return true;
    }
    bool remove(const QString& name) override
    {
        if (!answers)
            return false;
        secrets.remove(name);
        return true;
    }
};

} // namespace kestrova::test
