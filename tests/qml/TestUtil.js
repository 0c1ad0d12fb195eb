.pragma library
// Helpers shared by the screen tests.

/// The first object under root (children, then a control's contentItem) with this objectName.
function findByName(root, name) {
    if (!root)
        return null
    if (root.objectName === name)
        return root
    // data also holds popups, which are not child items.
    const kids = root.data || root.children || []
    for (let i = 0; i < kids.length; ++i) {
        const found = findByName(kids[i], name)
        if (found)
            return found
    }
    if (root.contentItem && root.contentItem !== root)
        return findByName(root.contentItem, name)
    return null
}

/// Within one 8-bit step per channel.
function sameColor(a, b) {
    const x = Qt.color(a), y = Qt.color(b)
    return Math.abs(x.r - y.r) < 0.004 && Math.abs(x.g - y.g) < 0.004
            && Math.abs(x.b - y.b) < 0.004 && Math.abs(x.a - y.a) < 0.004
}
