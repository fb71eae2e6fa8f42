import QtQuick
import QtQuick.Layouts
import Loomwell

// Lays its fields out in a column and checks them together: validate() runs the validator of
// every LoomwellTextField inside (all of them, so every error shows at once) and answers
// whether all passed.
ColumnLayout {
    id: form

    function validate() {
        let valid = true
        const visit = item => {
            for (let i = 0; i < item.children.length; ++i) {
                const child = item.children[i]
                if (child instanceof LoomwellTextField)
                    valid = child.validate() && valid
                else
                    visit(child)
            }
        }
        visit(form)
        return valid
    }

    spacing: 16
}
