import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Dormivox

// First launch: welcome, how it works, permissions, body data and the disclaimer, swiped or
// stepped through with each page's button; "Get Started" on the last page completes it.
Rectangle {
    id: onboarding
    objectName: "onboardingView"
    color: "black"
    // The pages are black in either theme, so their fields are drawn for a dark background.
    Material.theme: Material.Dark

    property alias currentPage: pages.currentIndex
    readonly property int pageCount: pages.count
    property alias heightText: bodyPage.heightText
    property alias weightText: bodyPage.weightText

    function next() {
        pages.incrementCurrentIndex()
        pages.forceActiveFocus()
    }

    // Desktop use: arrows page back and forth, Enter presses the page's button.
    Keys.onLeftPressed: pages.decrementCurrentIndex()
    Keys.onRightPressed: pages.incrementCurrentIndex()
    Component.onCompleted: pages.forceActiveFocus()

    SwipeView {
        id: pages
        objectName: "onboardingPages"
        anchors { fill: parent; leftMargin: 24; rightMargin: 24; topMargin: 24 }
        clip: true
        focus: true
        Keys.forwardTo: [onboarding]
        Keys.onReturnPressed: currentItem.press()
        Keys.onEnterPressed: currentItem.press()

        OnboardingPage {
            function press() { onboarding.next() }
            symbol: "moon.zzz.fill"
            gradientSymbol: true
            title: Texts.t("Dormivox", "Дормивокс")
            titleSize: 34
            subtitle: Texts.t("Snoring and breathing monitoring during sleep", "Мониторинг храпа и дыхания во сне")

            OnboardingRow {
                Layout.fillWidth: true
                symbol: "mic.fill"; symbolColor: Theme.systemColor("cyan")
                title: Texts.t("Sleep sound recording & analysis", "Запись и анализ звуков сна")
            }
            OnboardingRow {
                Layout.fillWidth: true
                symbol: "chart.bar.fill"; symbolColor: Theme.systemColor("orange")
                title: Texts.t("Detailed snoring statistics", "Детальная статистика храпа")
            }
            OnboardingRow {
                Layout.fillWidth: true
                symbol: "lungs.fill"; symbolColor: Theme.systemColor("blue")
                title: Texts.t("Breathing stability monitoring", "Мониторинг стабильности дыхания")
            }
            OnboardingRow {
                Layout.fillWidth: true
                symbol: "chart.line.uptrend.xyaxis"; symbolColor: Theme.systemColor("green")
                title: Texts.t("Trends and correlations", "Тренды и корреляции")
            }
            button: NextButton { objectName: "nextButton0" }
        }

        OnboardingPage {
            function press() { onboarding.next() }
            symbol: "waveform.path.ecg"
            title: Texts.t("How it works", "Как это работает")

            Repeater {
                model: [
                    Texts.t("Place your phone near the bed, screen down", "Положите телефон рядом с кроватью экраном вниз"),
                    Texts.t("Tap \"Start\" before going to sleep", "Нажмите «Начать запись» перед сном"),
                    Texts.t("The app records and analyzes sounds all night", "Приложение записывает и анализирует звуки всю ночь"),
                    Texts.t("View results in the morning: Snore Score, chart, audio", "Утром посмотрите результаты: Snore Score, график, аудио")
                ]
                delegate: RowLayout {
                    required property string modelData
                    required property int index
                    Layout.fillWidth: true
                    spacing: 16
                    Rectangle {
                        Layout.preferredWidth: 32
                        Layout.preferredHeight: 32
                        radius: 16
                        color: Theme.systemColor("cyan")
                        Label {
                            anchors.centerIn: parent
                            text: index + 1
                            font.bold: true
                            color: "black"
                        }
                    }
                    Label {
                        Layout.fillWidth: true
                        text: modelData
                        font.pixelSize: 16
                        color: "white"
                        wrapMode: Text.WordWrap
                    }
                }
            }
            button: NextButton { objectName: "nextButton1" }
        }

        OnboardingPage {
            function press() { allowButton.clicked() }
            symbol: "lock.shield.fill"
            symbolColor: Theme.systemColor("green")
            title: Texts.t("Permissions", "Разрешения")
            subtitle: Texts.t("The app requires the following permissions:", "Для работы приложению нужны следующие разрешения:")

            OnboardingRow {
                Layout.fillWidth: true
                symbol: "mic.fill"; symbolColor: Theme.systemColor("red")
                title: Texts.t("Microphone", "Микрофон")
                detail: Texts.t("To record and analyze sounds during sleep", "Для записи и анализа звуков во время сна")
            }
            OnboardingRow {
                Layout.fillWidth: true
                symbol: "bell.fill"; symbolColor: Theme.systemColor("orange")
                title: Texts.t("Notifications", "Уведомления")
                detail: Texts.t("For alarm and reminders", "Для будильника и напоминаний")
            }
            OnboardingRow {
                Layout.fillWidth: true
                symbol: "heart.fill"; symbolColor: Theme.systemColor("pink")
                title: Texts.t("Apple Health (optional)", "Apple Health (опционально)")
                detail: Texts.t("To log sleep data", "Для записи данных сна")
            }
            button: FilledButton {
                id: allowButton
                objectName: "allowButton"
                width: parent.width
                text: Texts.t("Allow", "Разрешить")
                fill: Theme.systemColor("green")
                onClicked: {
                    Permissions.requestAll()
                    onboarding.next()
                }
            }
        }

        OnboardingBodyPage {
            id: bodyPage
            function press() { continueButton.clicked() }
            button: FilledButton {
                id: continueButton
                objectName: "bodyDataButton"
                width: parent.width
                text: BodyData.complete ? Texts.t("Continue", "Продолжить") : Texts.t("Skip", "Пропустить")
                trailingSymbol: "arrow.right"
                fill: Theme.systemColor("cyan")
                textColor: "black"
                onClicked: onboarding.next()
            }
        }

        OnboardingPage {
            function press() { getStarted.clicked() }
            symbol: "exclamationmark.shield.fill"
            symbolColor: Theme.systemColor("yellow")
            title: Texts.t("Important", "Важно")

            Repeater {
                model: [
                    Texts.t("This app is not a medical device and is not intended for diagnosing or treating sleep apnea or any other condition.",
                            "Это приложение не является медицинским устройством и не предназначено для диагностики или лечения апноэ сна или любого другого заболевания."),
                    Texts.t("If you have symptoms of a sleep disorder, consult a doctor.",
                            "При наличии симптомов нарушения сна обратитесь к врачу.")
                ]
                delegate: Label {
                    required property string modelData
                    Layout.fillWidth: true
                    text: modelData
                    font.pixelSize: 16
                    color: "white"
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                }
            }
            button: FilledButton {
                id: getStarted
                objectName: "getStartedButton"
                width: parent.width
                text: Texts.t("Get Started", "Начать")
                fill: Theme.systemColor("cyan")
                gradientEnd: Theme.systemColor("blue")
                textColor: "black"
                onClicked: AppSettings.hasCompletedOnboarding = true
            }
        }
    }

    component NextButton: FilledButton {
        width: parent ? parent.width : 0
        text: Texts.t("Next", "Далее")
        trailingSymbol: "arrow.right"
        fill: Theme.systemColor("cyan")
        onClicked: onboarding.next()
    }

    PageIndicator {
        id: indicator
        objectName: "pageIndicator"
        anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: 12 }
        count: pages.count
        currentIndex: pages.currentIndex
        padding: 8
        background: Rectangle {
            radius: height / 2
            color: Theme.alpha("white", 0.15)
        }
        delegate: Rectangle {
            required property int index
            implicitWidth: 8
            implicitHeight: 8
            radius: 4
            color: "white"
            opacity: index === pages.currentIndex ? 1 : 0.35
            Pressable {
                name: Texts.t("Page " + (index + 1), "Страница " + (index + 1))
                checkable: true
                checked: index === pages.currentIndex
                activeFocusOnTab: checked // one Tab stop; the arrow keys already page
                onActivated: pages.currentIndex = index
            }
        }
    }
}
