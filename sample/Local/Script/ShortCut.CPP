// 快捷跳转：需要的系统标志（以逗号分隔）、标题、说明、ShortCutGoto 里的函数、预览图。
func main()
{
	ShortCut("", "第一章　樱花坡道", "新学期的第一天，坡道上的相遇。", "JumpCh1", "SC01");
	ShortCut("SF_OMAKE_ENA", "第二章　雨夜的车站", "大雨的晚上，月台上的她。", "JumpCh2", "SC02");
	ShortCut("SF_OMAKE_ENA,SF_END_C", "第三章　共撑一把伞", "看过真结局之后才能选择。", "JumpCh3", "SC03");
}
