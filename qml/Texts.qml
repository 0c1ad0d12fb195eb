pragma Singleton
import QtQuick
import Dormivox

// The language rule for every text shown: English exactly when `appLanguage` is "en", Russian
// otherwise. A binding that calls t() reads `english`, so it is evaluated again the moment the
// language changes.
QtObject {
    readonly property bool english: AppSettings.appLanguage === "en"

    function t(englishText, russianText) {
        return english ? englishText : russianText
    }
}
