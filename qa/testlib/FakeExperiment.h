/*
 * Stands in for an open experiment with in-memory maps that a test fills directly through the
 * public members. The lookups answer from them by id and give null for an id without an entry,
 * while the two notifications are recorded in m_nOutOfDate and m_Changed for the test to check.
 * AddProtocol and AddRulerAndArena prepare the larger objects.
 */
#pragma once

#include "animals/Animal.h"
#include "animals/Field.h"
#include "detect/TestTrack.h"
#include "experiment/InfosTest.h"
#include "experiment/VideoFile.h"
#include "protocol/Protocol.h"
#include "zones/DrawRect.h"
#include "zones/LstZones.h"

#include <limits>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace testlib
{

// The open experiment as test summaries and records see it: what a test puts in the maps, they
// find. A protocol's zones come from m_Zones when it has an entry there, else from the protocol.
class FakeExperiment : public CInfosTestContext
{
public:
    CVideoFile* FindVideo(int id) const override { return Find(m_Videos, id); }
    CAnimal* FindAnimal(int id) const override { return Find(m_Animals, id); }
    CProtocol* FindProtocol(int id) const override
    {
        // Not done with Find, which would return the address of the unique_ptr instead of the
        // protocol it owns.
        auto it = m_Protocols.find(id);
        return it == m_Protocols.end() ? nullptr : it->second.get();
    }
    const CLstZones* FindProtocolZones(int id) const override
    {
        // An entry here wins even when its layer is empty or no protocol has that id.
        if (const CLstZones* zones = Find(m_Zones, id))
            return zones;
        const CProtocol* p = FindProtocol(id);
        return p ? &p->m_Zones : nullptr;
    }
    bool ProtocolHasBehaviors(int id) const override
    {
        const CProtocol* p = FindProtocol(id);
        // An id in the set is enough, even without a protocol of that id.
        return m_WithBehaviors.count(id) != 0 || (p && !p->m_Behaviors.m_Items.empty());
    }
    tTrackSmoothing GetTrackSmoothing() const override { return m_Smoothing; }
    bool IsProtocolCameraConnected(int id) const override { return m_Cameras.count(id) != 0; }
    const CFieldArray& GetFields() const override { return m_Fields; }
    const tFieldContent* FindAnimalFieldContent(int idAnimal, int idField) const override
    {
        auto it = m_AnimalValues.find({idAnimal, idField});
        return it == m_AnimalValues.end() ? nullptr : &it->second;
    }
    const CInfosTest* FindTest(int id) const override { return Find(m_Tests, id); }
    bool IsCurrentTest(const CInfosTest& test) const override { return test.m_Id == m_CurrentTest; }
    wxString FormatTestTitle(const CInfosTest& test) const override
    {
        // The template needs one integer placeholder: "Test %d" and id 7 give "Test 7".
        return wxString::Format(m_TitleTemplate, test.m_Id);
    }
    const CVideoFile* GetRecordingVideo(const CInfosTest& test) const override
    {
        return test.m_Id == m_CurrentTest ? m_pRecording : nullptr;
    }
    void SetResultsOutOfDate() override { ++m_nOutOfDate; }
    // The source is stored as it is at the call, so m_Changed keeps the order and the repeats.
    void OnTestSourceChanged(const CInfosTest& test) override { m_Changed.push_back(test.m_Source); }

    CProtocol& AddProtocol(int id)
    {
        // An id used before gets a new protocol and the old one is destroyed, so earlier
        // references and pointers to it no longer hold.
        auto& p = m_Protocols[id];
        p = std::make_unique<CProtocol>();
        p->m_Id = id;
        return *p;
    }

    std::map<int, CVideoFile> m_Videos;
    std::map<int, CAnimal> m_Animals;
    std::map<int, std::unique_ptr<CProtocol>> m_Protocols;
    std::map<int, CLstZones> m_Zones;
    std::map<int, CInfosTest> m_Tests;
    std::set<int> m_WithBehaviors, m_Cameras;
    CFieldArray m_Fields;
    tTrackSmoothing m_Smoothing;
    std::map<std::pair<int, int>, tFieldContent> m_AnimalValues;
    // No test is current; -1 would make every new test the current one.
    int m_CurrentTest = std::numeric_limits<int>::min();
    wxString m_TitleTemplate = "Test %d";
    const CVideoFile* m_pRecording = nullptr;
    int m_nOutOfDate = 0;
    std::vector<int> m_Changed;

    // A 640 by 480 picture with a ruler of 0.5 mm per pixel (zone 1) and, when asked, the arena
    // from (100, 40) to (301, 441) (zone 2).
    static void AddRulerAndArena(CLstZones& z, bool withArena)
    {
        z.m_Width = 640;
        z.m_Height = 480;
        // The line spans x 0 to 100, and 50 mm over 100 pixels gives the 0.5. The ids are the
        // reverse of those in AddArenaZone and AddRulerZone.
        auto ruler = std::make_unique<CDrawRect>(CRect{0, 470, 100, 470});
        ruler->SetId(1);
        ruler->SetRuler(true);
        z.AddZone(std::move(ruler));
        z.SetRuler(50, 1);
        if (!withArena)
            return;
        auto arena = std::make_unique<CDrawRect>(CRect{100, 40, 301, 441});
        arena->SetId(2);
        arena->SetArena(true);
        z.AddZone(std::move(arena));
    }

private:
    template <class T> static T* Find(const std::map<int, T>& map, int id)
    {
        auto it = map.find(id);
        // The map is const here because the lookups are const methods, yet FindVideo and
        // FindAnimal hand out non-const pointers; a change made through one alters the entry in
        // the map itself.
        return it == map.end() ? nullptr : const_cast<T*>(&it->second);
    }
};

} // namespace testlib
