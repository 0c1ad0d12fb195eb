import QtQuick

// Children left to right at their natural size, wrapping to a new row when the next one would
// cross the width.
Flow {
    spacing: 8
}
