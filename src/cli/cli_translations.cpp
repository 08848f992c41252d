#include "cli/cli_translations.h"

#include <QCoreApplication>
#include <QTranslator>

namespace kestrova::cli {
namespace {

// The English catalogue, answering for the core contexts the CLI prints:
// the sync's messages and the request limits' texts within them.
class CoreMessagesInEnglish : public QTranslator {
public:
    QString translate(const char* context, const char* sourceText, const char* disambiguation, int n) const override
    {
        if (qstrcmp(context, "Sync") != 0 && qstrcmp(context, "Net") != 0)
            return QString();
        return QTranslator::translate(context, sourceText, disambiguation, n);
    }
};

} // namespace

void installCliTranslations()
{
    static CoreMessagesInEnglish translator;
    if (translator.load(QStringLiteral(":/i18n/kestrova_en.qm")))
        QCoreApplication::installTranslator(&translator);
}

} // namespace kestrova::cli
