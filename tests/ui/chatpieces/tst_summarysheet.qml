import QtQuick
import QtTest
import Loomwell

// The summary sheet of a chat that has no summary yet (there is no database behind this test).
Item {
    id: root
    width: 420
    height: 800

    Component {
        id: sheetComponent
        SummarySheet {
            chatId: 0
        }
    }

    TestCase {
        name: "SummarySheet"
        when: windowShown

        function init() {
            failOnWarning(/.?/)
        }

        function findText(item, text) {
            if (item.text === text && item.visible)
                return item
            for (let i = 0; i < item.children.length; ++i) {
                const found = findText(item.children[i], text)
                if (found)
                    return found
            }
            return null
        }

        function test_emptySummary() {
            const sheet = createTemporaryObject(sheetComponent, root)
            sheet.open()
            tryCompare(sheet, "opened", true)
            const content = sheet.contentItem
            verify(findText(content, "Context Summary"))
            verify(findText(content, "Enable for this chat"))
            verify(findText(content, "No summary generated yet"))
            compare(findChild(content, "summaryInfoLine").text, "Never summarized")
            compare(findChild(content, "summarizeNow").text, "Summarize Now")
            verify(!findChild(content, "summaryEdit").visible)
            verify(!findChild(content, "summaryClear").visible)
            compare(sheet.height, root.height * 0.7)
        }
    }
}
