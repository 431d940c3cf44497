#pragma once

#include "core/kit/ListPanel.h"

// A list as an MDI child of the main window (sized, tabbed, closed by Esc, freed when closed).
// A derived window names its query and search conditions and adds its commands:
//
//   class TFrm_AA_CompanyList : public ListWindow {
//   public:
//       TFrm_AA_CompanyList(QWidget *parent)
//           : ListWindow(QStringLiteral("收款单位目录"), QStringLiteral("收款单位目录主项"),
//                        {QStringLiteral("模糊查询"), QStringLiteral("显示全部")}, parent)
//       {
//           UseCategoryTree({"aa_companytype", "companytypeid", "a.companytypeid"});
//           UseRecordCommands({"0100503", "0100504", "0100505", "0100506",
//                              ModuleRefusal(RefusalPathBaseData, "收款单位目录"),
//                              [this](int editFlag) { TFrm_AA_CompanyEdit1 editor(this);
//                                                     PrepareEditor(editor, editFlag); editor.exec(); }});
//       }
//   protected:
//       ListQuery Query() const override { return {"aa_company a", "a.*", "companyid asc",
//                                                  "companyid", "aa_company", "companyid"}; }
//       std::optional<QString> SearchCondition(int choice) const override
//       { return choice == 0 ? std::optional(ContainsSearchText("a.name")) : std::nullopt; }
//   };
class ListWindow : public ListPanel
{
    Q_OBJECT
public:
    ListWindow(const QString &caption, const QString &gridName, const QStringList &searchChoices,
               QWidget *parent = nullptr);
};
