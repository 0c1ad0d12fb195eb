/*
 * Supplies the English articles and remedy cards as two constant lists. Each list is built on the
 * first call of its function and handed out by reference afterwards, so later calls cost nothing
 * and share the same entries. An article is written out in full through learnArticle(), whereas a
 * card gives only a title and a text and gets its id, icon and colour from remedyCardsWith().
 * LearnContent::articles() and remedyCards() choose these lists when the language is English.
 * Because the texts are compiled in, a change of wording needs a new build.
 */
#include "models/LearnContent.h"

// English texts. The Russian list (LearnContentRU.cpp) carries the same sections and figures.

const QList<LearnArticle>& LearnContent::articlesEN() {
    // Arguments run id, title, subtitle, icon, colour, content; all are plain strings, so the
    // compiler will not notice two swapped. Neighbouring literals are joined without a separator,
    // so a line that continues a sentence must end in a space. A "\n" ends a bullet line and
    // "\n\n" a paragraph. The figures in the score articles depend on each other: with a quarter
    // of the segments light (2) and the rest silent, the average is 0.5 and the score 50. The
    // sleep quality maxima 25, 30, 25 and 20 must add up to the stated 100.
    static const QList<LearnArticle> list{
        learnArticle("what_is_snoring", "What is Snoring?", "Causes and mechanism of snoring",
                "speaker.wave.3.fill", "orange",
                "Snoring is the sound of the soft tissues of the upper airway vibrating as air "
                "passes through them during sleep. When you fall asleep, the muscles of the throat, "
                "the tongue and the soft palate relax. The airway narrows, the air flows faster "
                "through the narrow part, and the loose tissue starts to flutter.\n\n"
                "Main causes:\n"
                "• Anatomy: a long soft palate, large tonsils, a deviated nasal septum or a small "
                "lower jaw\n"
                "• Excess weight: fatty tissue around the neck narrows the airway\n"
                "• Sleeping on the back: the tongue and the soft palate fall back towards the "
                "throat\n"
                "• Alcohol and sedatives: they relax the throat muscles even more\n"
                "• Nasal congestion from a cold or an allergy\n"
                "• Age: muscle tone decreases over the years\n"
                "• Smoking: it irritates and swells the mucous membranes\n\n"
                "Occasional quiet snoring is common and usually harmless. Loud snoring every night, "
                "especially with pauses in breathing, can be a sign of obstructive sleep apnea. If "
                "you notice such pauses, or feel tired during the day despite a full night in bed, "
                "talk to a doctor."),
        learnArticle("sleep_apnea", "Sleep Apnea", "Signs, risks and when to see a doctor",
                "exclamationmark.triangle.fill", "red",
                "Obstructive sleep apnea is a condition in which the upper airway repeatedly "
                "becomes blocked during sleep. Breathing stops for 10 seconds to a minute or more, "
                "the oxygen level drops, and the brain briefly wakes the body to restore breathing. "
                "This can happen dozens of times an hour without the person remembering it.\n\n"
                "Possible signs:\n"
                "• Loud snoring with pauses in breathing\n"
                "• Choking or gasping during sleep\n"
                "• Daytime sleepiness\n"
                "• Morning headaches and a dry mouth\n"
                "• Poor concentration and irritability\n\n"
                "Risk factors:\n"
                "• BMI over 30\n"
                "• Neck circumference over 43 cm in men and over 38 cm in women\n"
                "• Male sex: men are affected two to three times more often\n"
                "• Age over 50\n"
                "• Family history of sleep apnea\n\n"
                "If you recognise several of these signs, see a sleep specialist. Only a sleep "
                "study can confirm or rule out apnea. Left untreated, it raises the risk of high "
                "blood pressure, heart disease, stroke and accidents caused by drowsiness. This app "
                "cannot diagnose apnea."),
        learnArticle("snore_score", "Snore Score — What is it?",
                "How the snoring score is calculated and interpreted", "number.circle.fill",
                "cyan",
                "The Snore Score summarises how much and how loudly you snored during a night.\n\n"
                "How it works:\n"
                "• The sound is analysed every 5 seconds\n"
                "• Each 5-second segment gets a level: silence or noise (weight 0), quiet (1), "
                "light (2), loud (4) or epic (8)\n"
                "• Loudness is judged from the sound level of the segment together with its "
                "spectrum and rhythm: the louder the snoring, the higher the level\n"
                "• Score = average weight of all segments × 100\n\n"
                "A night spent entirely in quiet snoring scores 100; loud snoring raises the score "
                "further, so the score has no fixed upper limit.\n\n"
                "Interpretation:\n"
                "• 0–10: normal\n"
                "• 10–25: mild snoring\n"
                "• 25–50: moderate snoring\n"
                "• 50–75: severe snoring\n"
                "• 75–100: very severe snoring\n\n"
                "Compare nights with and without a remedy: a drop of 15 points or more counts as a "
                "significant improvement. The score depends on the phone's position and the room, "
                "so compare nights recorded the same way."),
        learnArticle("breathflow", "BreathFlow — Breathing Analysis",
                "How breathing stability monitoring works", "lungs.fill", "blue",
                "BreathFlow estimates how steady your breathing sounds during the night.\n\n"
                "How it works:\n"
                "• Each 5-second segment is divided into 2-second windows\n"
                "• The loudness (RMS) of every window is measured\n"
                "• From these values come the coefficient of variation and the ratio of the "
                "quietest to the loudest window\n"
                "• Each segment is labelled normal (weight 0), reduced (0.5) or low (1)\n"
                "• Score = 100 × (1 − average weight)\n\n"
                "Interpretation:\n"
                "• 90 and above: stable breathing\n"
                "• 70–90: mild instability\n"
                "• Below 70: significant instability\n\n"
                "The breathing disturbance index (BDI) counts how often per hour breathing "
                "falls into a weaker state:\n"
                "• Below 5: normal\n"
                "• 5–15: mild disturbances\n"
                "• Above 15: marked disturbances\n\n"
                "Important: BreathFlow and BDI are estimates from sound, not a medical diagnosis. "
                "They cannot measure oxygen or airflow. If the values stay poor, discuss them with "
                "a doctor."),
        learnArticle("sleep_quality", "Sleep Quality Assessment",
                "Scientifically based methodology adapted from PSQI", "star.fill", "yellow",
                "The sleep quality score from 0 to 100 combines four components of a night.\n\n"
                "Components:\n"
                "• Duration: 0–25 points (7 to 9 hours give the most)\n"
                "• Snoring: 0–30 points (the lower the Snore Score, the more points)\n"
                "• Breathing: 0–25 points (the steadier the BreathFlow, the more points)\n"
                "• Continuity: 0–20 points (the lower the BDI, the more points)\n\n"
                "Overall score:\n"
                "• 80–100: excellent\n"
                "• 60–80: good\n"
                "• 40–60: satisfactory\n"
                "• Below 40: poor\n\n"
                "Scientific sources:\n"
                "• The Pittsburgh Sleep Quality Index (PSQI), a widely used questionnaire that "
                "rates sleep duration, disturbances and daytime function\n"
                "• Sleep-duration recommendations for adults of 7 to 9 hours a night\n"
                "• Sleep-medicine classification criteria for snoring and breathing disorders\n\n"
                "The score is adapted from these sources for a phone recording; it is not a "
                "validated clinical measure. It is most useful for comparing your own nights with "
                "each other."),
        learnArticle("sleep_hygiene", "Sleep Hygiene", "Simple rules for better sleep quality",
                "bed.double.fill", "indigo",
                "Sleep hygiene means everyday habits that help you fall asleep easily and sleep "
                "well.\n\n"
                "General rules:\n"
                "• Go to bed and get up at the same time, also at weekends\n"
                "• Keep the bedroom dark, quiet and cool: 18–22 °C\n"
                "• No screens 1–2 hours before bed\n"
                "• No caffeine after 2 PM\n"
                "• No alcohol before bed\n"
                "• No exercise within 3 hours of bedtime\n"
                "• A light dinner 2–3 hours before sleep\n"
                "• Use the bed only for sleep\n\n"
                "Tips against snoring:\n"
                "• Sleep on your side\n"
                "• Raise the head of the bed by 10–15 cm\n"
                "• Keep a healthy weight\n"
                "• Rinse your nose with saline before bed if it is blocked\n"
                "• Use a humidifier when the air is dry\n\n"
                "Change one habit at a time and record a few nights after each change: then you "
                "can see what helps you. If you still sleep poorly after a few weeks, talk to a "
                "doctor."),
        learnArticle("positional_therapy", "Positional Therapy", "How body position affects snoring",
                "person.fill.turn.right", "purple",
                "When you sleep on your back, gravity pulls the tongue and the soft palate towards "
                "the back of the throat. The airway narrows and the tissue vibrates more easily. "
                "In 50–60 % of people who snore, snoring gets worse on the back. For them, simply "
                "staying on the side can reduce snoring noticeably.\n\n"
                "Methods:\n"
                "• Sleep on your side; a pillow behind your back helps you stay there\n"
                "• A tennis ball sewn into a pocket on the back of the pyjamas makes lying on the "
                "back uncomfortable\n"
                "• Positional pillows shaped to support the side position\n"
                "• Pillows or a wedge raising the head by 15–30°\n"
                "• Positional belts or devices worn on the body that discourage the back "
                "position\n\n"
                "To check whether it works for you, mark the \"Back sleeping\" factor or the "
                "\"Side sleeping\" remedy before each recording. After a few nights the trends "
                "screen shows how your Snore Score differs between them.\n\n"
                "If snoring stays loud in every position, or you have pauses in breathing, see a "
                "doctor."),
    };
    // The list is a function-local static, so the reference stays valid until the program ends and
    // callers need no copy of their own. The entries keep the order written above. The list is
    // const, so a caller that wants to filter or sort the articles has to work on a copy, which Qt
    // shares until it is changed.
    return list;
}

// Cards carry no id here: remedyCardsWith() assigns ids and icons by position, so these five have
// to stay in the order nasal strips, CPAP, oral appliances, throat exercises, humidifier. Swapping
// the first two would show the CPAP text with the bandage icon under "r_nasal_strip", and nothing
// would report it. The subtitle is left empty and the colour is "green" for each card, so neither
// appears in the texts. To add a card, the array size in the declaration, the table of looks and
// both languages have to change together.
const QList<LearnArticle>& LearnContent::remedyCardsEN() {
    // The outer braces make the std::array, the inner ones its elements, and each pair is title,
    // then content. The size is fixed at five: a sixth pair does not compile, but a missing one
    // does. The last element would then hold null pointers, which QString::fromUtf8() turns into
    // empty strings, so the humidifier card would appear without title or text. The array itself
    // is needed only during this call, as the texts are copied into QStrings. As in the articles,
    // neighbouring literals join directly, so the space at the end of a continued line matters.
    static const QList<LearnArticle> list = remedyCardsWith({{
        {"Nasal Strips",
         "Mechanically widen the nostrils, improving nasal breathing. Effective for snoring "
         "caused by nasal congestion."},
        {"CPAP Therapy",
         "The device creates continuous positive airway pressure. The gold standard for "
         "treating sleep apnea. Prescribed by a doctor."},
        {"Oral Appliances",
         "Mouthguards and mandibular advancement devices push the lower jaw forward, "
         "widening the airway. Custom-made by a dentist."},
        {"Throat Exercises",
         "Myofunctional therapy strengthens tongue and throat muscles. 10-15 minutes of "
         "exercises daily can reduce snoring by 36-59% in 3 months."},
        {"Humidifier",
         "Dry air irritates the mucous membranes and worsens snoring. Optimal bedroom "
         "humidity is 40-60%."},
    }});
    // Like the articles, the cards are built once and returned by reference for the rest of the
    // run. A language change does not rebuild them; LearnContent::remedyCards() then simply
    // returns the other language's list, so a view that keeps this reference goes on showing
    // English until it asks again.
    return list;
}
