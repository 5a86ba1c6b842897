/*
 * Turns sequence results into a results document, renders that as an HTML page with a JSON twin,
 * and reads the twin back. The fixture runs two sequences on the simulated machine, so the page is
 * tested on what runs really record. The page tests then search the HTML for text that must or
 * must not be there. The last test needs no machine and feeds faulty documents straight to the
 * reader.
 */
#include <gtest/gtest.h>

#include "commission/CommissionFiles.h"

#include <fstream>
#include <regex>
#include <sstream>

#include "commission/CommissionFixture.h"
#include "commission/Report.h"
#include "commission/ResultsDocument.h"
#include "support/ScratchDisk.h"

namespace pavo {
namespace {

// Builds on the simulated machine's fixture for Spec() and RunSpec(), and adds the disk the report
// is written to.
class ReportTest : public SimSequenceTest {
protected:
    // A passing reversing test and a refused one, in a document as a run writes it.
    Json Results() {
        std::vector<SequenceResult> results;
        SequenceSpec reversing = Spec(SequenceKind::Reversing);
        // The page test looks for this very number in the cell beside "cycles".
        reversing.cycles = 2;
        results.push_back(RunSpec(reversing));
        SequenceSpec far = Spec(SequenceKind::Reversing);
        // Far outside the travel, so this sequence is refused before it moves; its diagnosis also
        // brings an apostrophe that the page has to escape.
        far.b = 5000000;
        results.push_back(RunSpec(far));
        ResultsDocument::Facts facts;
        facts.programVersion = "1.0.0";
        facts.driverPath = "/usr/lib/kv4mx/libkv4mx.so";
        facts.driver = {{"version", "2.1"}, {"sha256", "ab12"}};
        facts.modules = Json::array({{{"slot", 1}, {"card_id", 1}, {"axes", 4}}});
        facts.date = "2024-05-01T12:00:00Z";
        // The name carries <, > and & so that the page test can see whether free text is escaped.
        facts.technician = "A. <Fitter> & Sons";
        facts.remarks = "press line 3";
        facts.configuration = {{"path", "\\System_Disk\\TARSIL\\System\\KV4MX_Config.bin"},
                               {"present", true},
                               {"sha256", "cd34"},
                               {"applied", true}};
        // With 1000 pulses per mm, 2 pulses read as 0.002 mm, the text the page test searches for.
        facts.profile = {{"axes", Json::array({{{"slot", 1},
                                                {"axis", "X"},
                                                {"name", "table"},
                                                {"unit", "mm"},
                                                {"pulses_per_unit", 1000},
                                                {"travel", {-2000, 2000}}}})}};
        return ResultsDocument::Build(facts, results);
    }
    // Holds report.html and report.json under its root.
    ScratchDisk disk;
};

// The report and its JSON twin are written, and the twin reads back as the results.
TEST_F(ReportTest, TheJsonTwinReadsBackAsTheResults) {
    const Json doc = Results();
    // The document's verdict is not that of its best sequence: one refusal makes the whole run a
    // failure although the other sequence passed.
    EXPECT_EQ("fail", doc["verdict"]);  // one sequence was refused
    EXPECT_EQ("pass", doc["sequences"][0]["verdict"]);
    EXPECT_EQ("refused", doc["sequences"][1]["verdict"]);
    const auto html = disk.Root() / "report.html", json = disk.Root() / "report.json";
    std::string error;
    ASSERT_TRUE(Report::Write(doc, html.string(), json.string(), error)) << error;
    // The second argument only names the source in fault messages; the text itself is passed in
    // already read.
    const Json back = ResultsDocument::Read(Slurp(json), json.string());
    EXPECT_EQ(doc, back);
    // Rendering again from the twin gives the same page.
    EXPECT_EQ(Slurp(html), Report::Html(back));
}

TEST_F(ReportTest, ThePageIsSelfContainedAndSaysWhatItRestsOn) {
    const std::string page = Report::Html(Results());
    // Any of these would make the page depend on something beside it. "http" also rules out an XML
    // namespace on the drawing, which SVG placed inside HTML does not need.
    for (const char* outside : {"src=", "href=", "<link", "<script", "url(", "@import", "http"})
        EXPECT_EQ(std::string::npos, page.find(outside)) << outside;
    EXPECT_NE(std::string::npos, page.find("<svg"));
    EXPECT_NE(std::string::npos, page.find("@media print"));
    EXPECT_NE(std::string::npos, page.find("positions are pulse counts; no external gauge"));
    EXPECT_NE(std::string::npos, page.find("A. &lt;Fitter&gt; &amp; Sons"));
    // Finding the escaped name is not enough, since the name could be escaped in one place and raw
    // in another.
    EXPECT_EQ(std::string::npos, page.find("<Fitter>"));
    EXPECT_NE(std::string::npos, page.find("Reversing A &lt;-&gt; B"));
    EXPECT_NE(std::string::npos, page.find("beyond the machine&#39;s travel"));
    // Pulses are shown in the machine's unit beside them.
    EXPECT_NE(std::string::npos, page.find("pulses (0.002 mm)"));
    // Measured values and steps read as values, not as JSON: lists joined, whole numbers whole.
    EXPECT_NE(std::string::npos, page.find("<td>cycles</td><td>2</td>")) << page;
    // A cell opening with a bracket would be a list dumped as JSON.
    EXPECT_EQ(std::string::npos, page.find("<td>[")) << page;
    // Matches a cell such as 2.0 but not 2.5: a whole number stored as a double must lose its
    // decimals.
    EXPECT_FALSE(std::regex_search(page, std::regex("<td>-?[0-9]+\\.0</td>"))) << page;
}

TEST(ResultsFile, FaultsNameThePlace) {
    // The header is checked in order, format, then version, then the fields, so the first three
    // rows each get one step further. The last two are complete up to a single fault: a slot given
    // as the string "1", and sample lists of 1, 0 and 1 entries, which could not be drawn against
    // each other.
    ExpectFaults(
        {
            {"{}", "r.json: format: not a file of kv4mx-pavo commissioning results"},
            {R"({"format": "kv4mx-pavo commissioning results", "format_version": 9})",
             "r.json: format_version: only version 1"},
            {R"({"format": "kv4mx-pavo commissioning results", "format_version": 1})",
             "r.json: date: missing"},
            {R"({"format": "kv4mx-pavo commissioning results", "format_version": 1, "date": "",
             "technician": "", "remarks": "", "verdict": "pass", "basis": "", "program": {},
             "driver": {}, "controller": {}, "configuration": {},
             "sequences": [{"kind": "reversing", "title": "t", "axis": "X", "verdict": "pass",
                            "diagnosis": "", "slot": "1", "criteria": [], "steps": []}]})",
             "r.json: sequences[0].slot: not a whole number"},
            {R"({"format": "kv4mx-pavo commissioning results", "format_version": 1, "date": "",
             "technician": "", "remarks": "", "verdict": "pass", "basis": "", "program": {},
             "driver": {}, "controller": {}, "configuration": {},
             "sequences": [{"kind": "reversing", "title": "t", "axis": "X", "verdict": "pass",
                            "diagnosis": "", "slot": 1, "criteria": [], "steps": [],
                            "worst_cycle": {"samples": {"t_ms": [1], "command": [],
                                                        "encoder": [1]}}}]})",
             "r.json: sequences[0].worst_cycle.samples: the lists differ in length"},
        },
        [](const char* text) { ResultsDocument::Read(text, "r.json"); });
}

}  // namespace
}  // namespace pavo
