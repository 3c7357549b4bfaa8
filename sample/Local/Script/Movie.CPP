// 动画表：动画名、配乐（BGM 名）。缩略图是 Movie\Movie.KPT 的第 n 层。
func main()
{
	SetMovie("OP", "BGM05");
}
