// 章节表：路线、章节名称、脚本名。
func main()
{
	SetChapter("共通线", "第一章　樱花坡道", "MAIN00");
	SetChapter("共通线", "第二章　雨夜的车站", "MAIN01");
	SetChapter("结局", "第三章　晴天之约", "MAIN02");
}
