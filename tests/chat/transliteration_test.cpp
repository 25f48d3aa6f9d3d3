/*
 * Compares the transliteration of short samples with fixed results in the ISO and GOST schemes,
 * then checks the tables behind them. The samples show what a caller gets; the table test guards
 * the properties those results rest on, such as unique keys. The tests share no state and need no
 * set-up.
 */
#include "chat/Transliteration.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(Transliteration, GivesLatinTextInBothSchemes) {
    struct Case {
        const char* text;
        const char* iso;
        const char* gost;
    };
    const Case cases[] = {
        {"\u041F\u0438\u043B\u043E\u0442", "Pilot", "Pilot"},                          // Пилот
        {"\u0429\u0443\u043A\u0430", "SHHuka", "SHHuka"},                               // Щука
        {"\u0401\u0416", "YOZH", "JOZH"},                                               // ЁЖ
        {"\u041E\u0431\u044A\u0435\u043A\u0442", "Obekt", "Obekt"},                     // Объект
        {"\u0425\u044D\u0448", "Xesh", "KHehsh"},                                       // Хэш
        {"Tank 42", "Tank 42", "Tank 42"},
        {"\u21165", "#5", "#5"},                                                        // №5
        {"\u00AB\u0422\u0430\u043D\u043A\u00BB", "Tank", "Tank"},                       // «Танк»
        {"\u0407\u0436\u0430\u043A", "\u0407zhak", "\u0407zhak"},                      // Їжак: Ї in neither
        {"\u042A", "'", "'"},                                                           // capital hard sign
        {"\u0404\u0454", "YEye", "EHeh"},                                               // Єє
        {"\u0403\u0453", "Gg", "\u0403\u0453"},                                         // Ѓѓ only in ISO
        {"\u0419\u0439", "Jj", "JJjj"},
        {"a\u2014b", "a-b", "a-b"},                                                     // em dash
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Transliteration::Front(c.text), c.iso) << c.text;
        EXPECT_EQ(Transliteration::Front(c.text, TransliterationType::Gost), c.gost) << c.text;
    }
}

TEST(Transliteration, TablesHoldOneKeyPerCharacterInTheirOrder) {
    const auto& gost = Transliteration::GetDictionaryByType(TransliterationType::Gost);
    const auto& iso = Transliteration::GetDictionaryByType(TransliterationType::ISO);
    EXPECT_EQ(gost.size(), 74u);
    EXPECT_EQ(iso.size(), 76u);
    // A value outside the enum falls back to the ISO table; comparing addresses shows it is the
    // same table and not a copy.
    EXPECT_EQ(&Transliteration::GetDictionaryByType(static_cast<TransliterationType>(7)), &iso);
    EXPECT_EQ(gost.front().first, "\u0404");
    EXPECT_EQ(iso[2].first, "\u0403");
    EXPECT_EQ(iso.back().first, "\u2014");
    for (const auto* table : {&gost, &iso}) {
        // A new set for each table, since the two may share keys; a repeat within one table makes
        // insert report false.
        std::set<std::string> keys;
        for (const auto& [from, to] : *table) {
            EXPECT_TRUE(keys.insert(from).second) << from;
            // No key appears in a replacement, so the order of the pairs cannot matter.
            for (const auto& [k, other] : *table) EXPECT_EQ(other.find(from), std::string::npos) << from;
        }
    }
}

}  // namespace
